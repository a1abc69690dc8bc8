#include "device_pulse_output.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tavrel::pulse {

PulseOutput::~PulseOutput() {
    Close();
}

DeviceResult PulseOutput::Open(const WaveFormat& format) {
    if (const DeviceResult result = ConnectWithFormat(m_connection, format, m_spec);
        result != kDeviceOk)
        return result;
    DeviceResult result = kDeviceOk;
    {
        LoopLock lock(m_connection);
        m_paused = false;
        result = ConnectStream();
    }
    if (result != kDeviceOk)
        Close();
    return result;
}

DeviceResult PulseOutput::Prepare(const std::uint8_t* data, std::uint32_t length) {
    if (const DeviceResult result = CheckHandedOverBuffer(m_connection, data, length);
        result != kDeviceOk)
        return result;
    LoopLock lock(m_connection);
    if (m_queued)
        return ToResult(PA_ERR_BADSTATE);
    m_data = data;
    m_length = length;
    m_prepared = true;
    return kDeviceOk;
}

DeviceResult PulseOutput::Write() {
    if (!m_connection.IsConnected() || !m_prepared)
        return ToResult(PA_ERR_BADSTATE);
    LoopLock lock(m_connection);
    if (!m_connection.Alive())
        return m_connection.FailureCode();
    if (m_queued)
        return ToResult(PA_ERR_BADSTATE);
    if (m_stream != nullptr && pa_stream_get_state(m_stream) != PA_STREAM_READY)
        ReleaseStream(m_stream);  // one the server killed
    if (m_stream == nullptr) {
        // After a Reset (or a killed stream): a fresh one.
        if (const DeviceResult result = ConnectStream(); result != kDeviceOk)
            return result;
    }
    m_queued = true;
    m_written = 0;
    ResetClock();
    if (m_length == 0)
        return kDeviceOk;  // nothing to play: position 0 is the end
    Feed();
    if (m_paused)
        return kDeviceOk;  // waits for Restart
    return Cork(false);
}

DeviceResult PulseOutput::Pause() {
    if (!m_connection.IsConnected())
        return ToResult(PA_ERR_BADSTATE);
    LoopLock lock(m_connection);
    m_paused = true;
    if (m_stream == nullptr || m_corked || !StreamAlive())
        return kDeviceOk;
    if (const DeviceResult result = Cork(true); result != kDeviceOk)
        return result;
    // Where the sink stopped, so that the position holds from now on.
    return m_queued ? RefreshTiming() : kDeviceOk;
}

DeviceResult PulseOutput::Restart() {
    if (!m_connection.IsConnected())
        return ToResult(PA_ERR_BADSTATE);
    LoopLock lock(m_connection);
    m_paused = false;
    if (m_stream == nullptr || !m_queued || m_length == 0 || !m_corked || !StreamAlive())
        return kDeviceOk;
    return Cork(false);
}

DeviceResult PulseOutput::GetPosition(DevicePosition& position) {
    if (!m_connection.IsConnected())
        return ToResult(PA_ERR_BADSTATE);
    LoopLock lock(m_connection);
    position.inBytes = true;
    position.bytes = PlayedBytes();
    return kDeviceOk;
}

DeviceResult PulseOutput::Reset() {
    if (!m_connection.IsConnected())
        return ToResult(PA_ERR_BADSTATE);
    LoopLock lock(m_connection);
    StopPlayback();
    return kDeviceOk;
}

DeviceResult PulseOutput::Unprepare() {
    if (!m_prepared)
        return kDeviceOk;
    {
        LoopLock lock(m_connection);
        // A buffer still playing is not handed back; one played to its end is.
        if (m_queued && PlayedBytes() < m_length)
            return ToResult(PA_ERR_BADSTATE);
        m_data = nullptr;
        m_length = 0;
    }
    m_prepared = false;
    return kDeviceOk;
}

DeviceResult PulseOutput::Close() {
    if (!m_connection.IsConnected())
        return kDeviceOk;
    {
        LoopLock lock(m_connection);
        StopPlayback();
        m_data = nullptr;
        m_length = 0;
        m_paused = false;
    }
    m_connection.Disconnect();
    m_prepared = false;
    return kDeviceOk;
}

DeviceResult PulseOutput::ConnectStream() {
    pa_context* context = m_connection.Context();
    m_stream = pa_stream_new(context, "Tavrel playback", &m_spec, nullptr);
    if (m_stream == nullptr)
        return ToResult(pa_context_errno(context));
    pa_stream_set_state_callback(m_stream, &PulseOutput::OnStreamState, this);
    pa_stream_set_write_callback(m_stream, &PulseOutput::OnWrite, this);
    pa_stream_set_latency_update_callback(m_stream, &PulseOutput::OnLatencyUpdate, this);

    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kPlaybackTarget, &m_spec));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
    m_corked = true;

    DeviceResult result = kDeviceOk;
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        result = ToResult(pa_context_errno(context));
    } else {
        result = m_connection.WaitUntil(
            [this] { return pa_stream_get_state(m_stream) != PA_STREAM_CREATING; },
            kConnectTimeout);
        if (result == kDeviceOk && pa_stream_get_state(m_stream) != PA_STREAM_READY)
            result = ToResult(pa_context_errno(context));
    }
    if (result != kDeviceOk)
        ReleaseStream(m_stream);
    return result;
}

void PulseOutput::StopPlayback() {
    if (m_drain != nullptr) {
        pa_operation_cancel(m_drain);
        pa_operation_unref(m_drain);
        m_drain = nullptr;
    }
    ReleaseStream(m_stream);  // also cancels its timing requests
    m_corked = true;
    m_queued = false;
    m_written = 0;
    m_timingPending = false;
    ResetClock();
}

void PulseOutput::ResetClock() {
    m_drained = false;
    m_heardKnown = false;
    m_heardAt = 0;
    m_runSince = 0;
    m_ranFor = 0;
    m_anchor = TimingAnchor{};
    m_played = 0;
}

bool PulseOutput::StreamAlive() const {
    return m_connection.Alive() && m_stream != nullptr &&
           pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

DeviceResult PulseOutput::Cork(bool corked) {
    m_corked = corked;
    // The time the stream runs uncorked bounds what it can have played: counted from before
    // the uncork is asked until after the cork is done.
    if (!corked)
        m_runSince = pa_rtclock_now();
    const DeviceResult result = m_connection.WaitForOperation(
        pa_stream_cork(m_stream, corked ? 1 : 0, nullptr, nullptr), kOperationTimeout);
    if (corked && m_runSince != 0) {
        m_ranFor += pa_rtclock_now() - m_runSince;
        m_runSince = 0;
    }
    return result;
}

std::uint64_t PulseOutput::RunBytes(pa_usec_t now) const {
    pa_usec_t ran = m_ranFor;
    if (m_runSince != 0 && now > m_runSince)
        ran += now - m_runSince;
    return pa_usec_to_bytes(ran, &m_spec);
}

void PulseOutput::Feed() {
    if (!m_queued || m_stream == nullptr || m_data == nullptr)
        return;
    const std::size_t frame = pa_frame_size(&m_spec);
    while (m_written < m_length) {
        const std::size_t writable = pa_stream_writable_size(m_stream);
        if (writable == static_cast<std::size_t>(-1) || writable < frame)
            break;
        const std::size_t remaining = m_length - m_written;
        if (remaining >= frame) {
            std::size_t count = std::min(writable, remaining);
            count -= count % frame;
            if (pa_stream_write(m_stream, m_data + m_written, count, nullptr, 0, PA_SEEK_RELATIVE) <
                0)
                break;
            m_written += static_cast<std::uint32_t>(count);
        } else {
            // A last partial frame goes out completed with silence.
            std::array<std::uint8_t, PA_CHANNELS_MAX * 2> last{};
            if (m_spec.format == PA_SAMPLE_U8)
                last.fill(0x80);
            std::memcpy(last.data(), m_data + m_written, remaining);
            if (pa_stream_write(m_stream, last.data(), frame, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                break;
            m_written = m_length;
        }
    }
    if (m_written >= m_length && m_drain == nullptr && !m_drained) {
        // Draining also starts a sound shorter than the prebuffer.
        m_drain = pa_stream_drain(m_stream, &PulseOutput::OnDrained, this);
        if (m_drain == nullptr) {
            // No acknowledgement to wait for: heard once the rest had time to play.
            m_drained = true;
            m_heardKnown = true;
            m_heardAt = pa_rtclock_now() + pa_bytes_to_usec(m_written - m_played, &m_spec);
        }
    }
}

// The clock. Every answer asks for fresh timing information, so the anchor is at most one
// poll old (or one automatic update when polled rarely). From the anchor: heard are the bytes
// the server had taken less the sink's latency, plus, while the sink plays on, the time
// since; never more than the server had taken (or, while playing, than was written), and
// never more than the stream ran uncorked since Write. The end comes only after the drain
// was acknowledged, the sink's latency as reported after it has passed, and the stream has
// run for the sound's whole duration.
std::uint32_t PulseOutput::PlayedBytes() {
    if (!m_queued || m_length == 0)
        return 0;
    if (m_played >= m_length)
        return m_played;  // the end, once reached, stays
    if (!StreamAlive()) {
        // The server went away: counted as played to the end.
        m_played = m_length;
        return m_played;
    }
    RequestTiming();
    const pa_usec_t now = pa_rtclock_now();
    std::uint64_t played = m_played;
    if (m_anchor.valid) {
        std::uint64_t estimate = m_anchor.played;
        std::uint64_t bound = m_anchor.read;
        if (m_anchor.playing && !m_corked) {
            if (now > m_anchor.at)
                estimate += pa_usec_to_bytes(now - m_anchor.at, &m_spec);
            bound = m_written;
        }
        played = std::max(played, std::min(estimate, bound));
    }
    const std::uint64_t ran = RunBytes(now);
    played = std::min(played, ran);
    if (m_drained && m_heardKnown && now >= m_heardAt && ran >= m_length) {
        played = m_length;
    } else {
        played = std::min<std::uint64_t>(played, m_length - 1);
    }
    m_played = static_cast<std::uint32_t>(played);
    return m_played;
}

void PulseOutput::RequestTiming() {
    if (m_timingPending)
        return;
    if (pa_operation* update =
            pa_stream_update_timing_info(m_stream, &PulseOutput::OnTiming, this)) {
        pa_operation_unref(update);
        m_timingPending = true;
    }
}

DeviceResult PulseOutput::RefreshTiming() {
    const DeviceResult result = m_connection.WaitForOperation(
        pa_stream_update_timing_info(m_stream, &PulseOutput::OnTiming, this), kOperationTimeout);
    m_timingPending = false;  // answered or cancelled
    return result;
}

void PulseOutput::TakeTiming() {
    if (m_stream == nullptr)
        return;
    const pa_timing_info* info = pa_stream_get_timing_info(m_stream);
    if (info == nullptr || info->read_index_corrupt)
        return;
    TimingAnchor anchor;
    anchor.valid = true;
    anchor.at = pa_rtclock_now();
    anchor.read = info->read_index > 0 ? static_cast<std::uint64_t>(info->read_index) : 0;
    // A corked stream's bytes in the sink are heard (or were rewound out of what was taken).
    const std::uint64_t latency = m_corked ? 0 : pa_usec_to_bytes(info->sink_usec, &m_spec);
    anchor.played = anchor.read > latency ? anchor.read - latency : 0;
    anchor.playing = info->playing != 0 && !m_corked;
    if (anchor.playing) {
        // The information is one transport delay old.
        anchor.played += pa_usec_to_bytes(info->transport_usec, &m_spec);
    }
    m_anchor = anchor;
    if (m_drained && !m_heardKnown) {
        // The first information after the drain's acknowledgement (taken after it) tells how
        // much the sink still held.
        m_heardAt = std::max(m_heardAt, anchor.at + info->sink_usec);
        m_heardKnown = true;
    }
}

void PulseOutput::OnStreamState(pa_stream* /*stream*/, void* self) {
    static_cast<PulseOutput*>(self)->m_connection.Signal();
}

void PulseOutput::OnWrite(pa_stream* /*stream*/, std::size_t /*length*/, void* self) {
    static_cast<PulseOutput*>(self)->Feed();
}

void PulseOutput::OnDrained(pa_stream* stream, int /*success*/, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    // The server has passed everything to the sink; the sink holds at most its latency,
    // which the next timing information tells.
    output->m_drained = true;
    output->m_heardKnown = false;
    output->m_heardAt = pa_rtclock_now();
    if (output->m_drain != nullptr) {
        pa_operation_unref(output->m_drain);
        output->m_drain = nullptr;
    }
    if (stream != nullptr)
        output->RequestTiming();
}

void PulseOutput::OnTiming(pa_stream* /*stream*/, int /*success*/, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    output->m_timingPending = false;
    output->TakeTiming();
}

void PulseOutput::OnLatencyUpdate(pa_stream* /*stream*/, void* self) {
    static_cast<PulseOutput*>(self)->TakeTiming();
}

}  // namespace tavrel::pulse
