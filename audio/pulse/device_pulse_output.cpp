#include "device_pulse_output.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tavrel::pulse {

PulseOutput::PulseOutput(std::shared_ptr<Session> session)
    : m_ownSession(session == nullptr),
      m_session(session ? std::move(session) : std::make_shared<Session>()),
      m_stream(m_connection, "Tavrel playback",
               [this](pa_stream* stream) { return ConnectPlayback(stream); }) {}

PulseOutput::~PulseOutput() {
    Close();
}

DeviceResult PulseOutput::Open(const WaveFormat& format) {
    if (const DeviceResult result = OpenWithFormat(*m_session, m_connection, format, m_spec);
        result != kDeviceOk) {
        return result;
    }
    DeviceResult result = kDeviceOk;
    {
        LoopLock lock(*m_connection);
        m_paused = false;
        m_clock.SetFormat({m_spec.rate, static_cast<std::uint32_t>(pa_frame_size(&m_spec))});
        result = m_stream.Connect(m_spec);
    }
    if (result != kDeviceOk) {
        Close();
    }
    return result;
}

DeviceResult PulseOutput::Prepare(const std::uint8_t* data, std::uint32_t length) {
    if (const DeviceResult result = CheckHandedOverBuffer(m_connection != nullptr, data, length);
        result != kDeviceOk) {
        return result;
    }
    LoopLock lock(*m_connection);
    if (m_queued) {
        return ToResult(PA_ERR_BADSTATE);
    }
    m_data = data;
    m_length = length;
    m_prepared = true;
    return kDeviceOk;
}

DeviceResult PulseOutput::Write() {
    if (!m_connection || !m_prepared) {
        return ToResult(PA_ERR_BADSTATE);
    }
    LoopLock lock(*m_connection);
    if (!m_connection->Alive()) {
        return m_connection->FailureCode();
    }
    if (m_queued) {
        return ToResult(PA_ERR_BADSTATE);
    }
    // After a Reset (or a killed stream): a fresh one.
    if (const DeviceResult result = m_stream.Renew(m_spec); result != kDeviceOk) {
        return result;
    }
    m_queued = true;
    m_clock.Start(m_length);
    if (m_length == 0) {
        return kDeviceOk;  // nothing to play: position 0 is the end
    }
    if (m_paused) {
        // Waits for Restart: the stream must not start on its prebuffer.
        if (!m_corked) {
            if (const DeviceResult result = Cork(true); result != kDeviceOk) {
                return result;
            }
        }
        Feed();
        return kDeviceOk;
    }
    if (m_corked) {
        Feed();
        return Cork(false);
    }
    // The stream runs from Open: the server starts it once its prebuffer is filled (or at the
    // drain, for a sound shorter than that), so nothing is waited for here.
    m_clock.Uncorking();
    Feed();
    return kDeviceOk;
}

DeviceResult PulseOutput::Pause() {
    if (!m_connection) {
        return ToResult(PA_ERR_BADSTATE);
    }
    LoopLock lock(*m_connection);
    m_paused = true;
    if (!m_clock.Running() || !m_stream.Alive()) {
        return kDeviceOk;
    }
    // Where the sink stopped, so that the position holds from now on: asked right behind the
    // cork, which the server answers first, so that both take one round trip.
    m_clock.Corking();
    pa_stream* stream = m_stream.Get();
    pa_operation* cork = pa_stream_cork(stream, 1, nullptr, nullptr);
    m_corked = true;
    pa_operation* timing = cork != nullptr && m_queued
                               ? pa_stream_update_timing_info(stream, &PulseOutput::OnTiming, this)
                               : nullptr;
    DeviceResult result = m_connection->WaitForOperation(cork, kOperationTimeout);
    m_clock.Corked();
    if (timing != nullptr && result == kDeviceOk) {
        result = m_connection->WaitForOperation(timing, kOperationTimeout);
        m_holdTiming = result == kDeviceOk;
    } else if (timing != nullptr) {
        pa_operation_cancel(timing);  // no second wait on a server that did not answer
        pa_operation_unref(timing);
    }
    return result;
}

DeviceResult PulseOutput::Restart() {
    if (!m_connection) {
        return ToResult(PA_ERR_BADSTATE);
    }
    LoopLock lock(*m_connection);
    m_paused = false;
    m_holdTiming = false;
    if (!m_queued || m_length == 0 || m_clock.Running() || !m_stream.Alive()) {
        return kDeviceOk;
    }
    return Cork(false);
}

DeviceResult PulseOutput::GetPosition(DevicePosition& position) {
    if (!m_connection) {
        return ToResult(PA_ERR_BADSTATE);
    }
    LoopLock lock(*m_connection);
    position.inBytes = true;
    position.bytes = PlayedBytes();
    return kDeviceOk;
}

DeviceResult PulseOutput::Reset() {
    if (!m_connection) {
        return ToResult(PA_ERR_BADSTATE);
    }
    LoopLock lock(*m_connection);
    StopPlayback();
    return kDeviceOk;
}

DeviceResult PulseOutput::Unprepare() {
    if (!m_prepared) {
        return kDeviceOk;
    }
    {
        LoopLock lock(*m_connection);
        // A buffer still playing is not handed back; one played to its end is.
        if (m_queued && PlayedBytes() < m_length) {
            return ToResult(PA_ERR_BADSTATE);
        }
        m_data = nullptr;
        m_length = 0;
    }
    m_prepared = false;
    return kDeviceOk;
}

DeviceResult PulseOutput::Close() {
    if (!m_connection) {
        return kDeviceOk;
    }
    {
        LoopLock lock(*m_connection);
        StopPlayback();
        m_data = nullptr;
        m_length = 0;
        m_paused = false;
    }
    // The engine's connection stays for its next open; a device's own goes with its Close.
    m_connection.reset();
    if (m_ownSession) {
        m_session->Drop();
    }
    m_prepared = false;
    return kDeviceOk;
}

int PulseOutput::ConnectPlayback(pa_stream* stream) {
    pa_stream_set_write_callback(stream, &PulseOutput::OnWrite, this);
    pa_stream_set_latency_update_callback(stream, &PulseOutput::OnLatencyUpdate, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kPlaybackTarget, &m_spec));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    // Made running: with nothing written it waits for its prebuffer (the default, the target
    // length), so that Write need not wait for an uncork. No automatic timing updates: the
    // library would send one behind every cork and uncork, for the server to answer before
    // the next request (PausePlay and ResumePlay took 0.1-0.3 ms longer); the position asks
    // for its own.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    m_corked = false;
    return pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr);
}

void PulseOutput::StopPlayback() {
    if (m_drain != nullptr) {
        pa_operation_cancel(m_drain);
        pa_operation_unref(m_drain);
        m_drain = nullptr;
    }
    m_stream.Release();  // also cancels its timing requests
    m_queued = false;
    if (m_timing != nullptr) {
        pa_operation_cancel(m_timing);  // its answer no longer calls back
        pa_operation_unref(m_timing);
        m_timing = nullptr;
    }
    m_holdTiming = false;
    m_clock.Stop();
}

DeviceResult PulseOutput::Cork(bool corked) {
    if (corked) {
        m_clock.Corking();
    } else {
        m_clock.Uncorking();
    }
    m_corked = corked;
    const DeviceResult result = m_connection->WaitForOperation(
        pa_stream_cork(m_stream.Get(), corked ? 1 : 0, nullptr, nullptr), kOperationTimeout);
    if (corked) {
        m_clock.Corked();
    }
    return result;
}

void PulseOutput::Feed() {
    pa_stream* stream = m_stream.Get();
    if (!m_queued || stream == nullptr || m_data == nullptr) {
        return;
    }
    const std::size_t frame = pa_frame_size(&m_spec);
    while (m_clock.Written() < m_length) {
        const std::size_t writable = pa_stream_writable_size(stream);
        if (writable == static_cast<std::size_t>(-1) || writable < frame) {
            break;
        }
        const std::uint32_t written = m_clock.Written();
        const std::size_t remaining = m_length - written;
        if (remaining >= frame) {
            std::size_t count = std::min(writable, remaining);
            count -= count % frame;
            const int status =
                pa_stream_write(stream, m_data + written, count, nullptr, 0, PA_SEEK_RELATIVE);
            if (status < 0) {
                break;
            }
            m_clock.AddWritten(static_cast<std::uint32_t>(count));
        } else {
            // A last partial frame goes out completed with silence.
            std::array<std::uint8_t, PA_CHANNELS_MAX * 2> last{};
            if (m_spec.format == PA_SAMPLE_U8) {
                last.fill(0x80);
            }
            std::memcpy(last.data(), m_data + written, remaining);
            if (pa_stream_write(stream, last.data(), frame, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                break;
            }
            m_clock.AddWritten(static_cast<std::uint32_t>(remaining));
        }
    }
    if (m_clock.Written() >= m_length && m_drain == nullptr && !m_clock.Drained()) {
        // Draining also starts a sound shorter than the prebuffer.
        m_drain = pa_stream_drain(stream, &PulseOutput::OnDrained, this);
        if (m_drain == nullptr) {
            m_clock.DrainUnacknowledged();  // none to wait for
        }
    }
}

// Every answer asks for fresh timing information, so the clock's anchor is at most one poll
// old; between polls the clock runs on from it while the sink plays.
std::uint32_t PulseOutput::PlayedBytes() {
    if (!m_queued) {
        return 0;
    }
    if (!m_clock.Ended()) {
        if (!m_stream.Alive()) {
            m_clock.Lost();  // the server went away: counted as played to the end
        } else {
            RequestTiming();
        }
    }
    return m_clock.Position();
}

void PulseOutput::RequestTiming() {
    if (m_holdTiming) {
        return;
    }
    if (m_timing != nullptr) {
        if (pa_operation_get_state(m_timing) == PA_OPERATION_RUNNING) {
            return;  // one request at a time
        }
        pa_operation_unref(m_timing);
    }
    m_timing = pa_stream_update_timing_info(m_stream.Get(), &PulseOutput::OnTiming, this);
}

void PulseOutput::TakeTiming() {
    if (!m_stream.Exists() || m_holdTiming) {
        return;
    }
    const pa_timing_info* info = pa_stream_get_timing_info(m_stream.Get());
    if (info == nullptr) {
        return;
    }
    ServerTiming timing;
    timing.readIndex = info->read_index;
    timing.readIndexCorrupt = info->read_index_corrupt != 0;
    timing.sinkUsec = info->sink_usec;
    timing.transportUsec = info->transport_usec;
    timing.playing = info->playing != 0;
    m_clock.TakeTiming(timing);
}

void PulseOutput::OnWrite(pa_stream* /*stream*/, std::size_t /*length*/, void* self) {
    static_cast<PulseOutput*>(self)->Feed();
}

void PulseOutput::OnDrained(pa_stream* stream, int /*success*/, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    output->m_clock.DrainAcknowledged();
    if (output->m_drain != nullptr) {
        pa_operation_unref(output->m_drain);
        output->m_drain = nullptr;
    }
    if (stream != nullptr) {
        output->RequestTiming();
    }
}

void PulseOutput::OnTiming(pa_stream* /*stream*/, int /*success*/, void* self) {
    static_cast<PulseOutput*>(self)->TakeTiming();
}

void PulseOutput::OnLatencyUpdate(pa_stream* /*stream*/, void* self) {
    static_cast<PulseOutput*>(self)->TakeTiming();
}

}  // namespace tavrel::pulse
