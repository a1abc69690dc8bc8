#include "device_pulse_input.h"

#include "capture_fragment.h"

namespace tavrel::pulse {

PulseInput::PulseInput(std::shared_ptr<Session> session)
    : m_ownSession(session == nullptr),
      m_session(session ? std::move(session) : std::make_shared<Session>()),
      m_stream(m_connection, "Tavrel capture",
               [this](pa_stream* stream) { return ConnectRecord(stream); }) {}

PulseInput::~PulseInput() {
    Close();
}

DeviceResult PulseInput::Open(const WaveFormat& format) {
    if (const DeviceResult result = OpenWithFormat(*m_session, m_connection, format, m_spec);
        result != kDeviceOk) {
        return result;
    }
    // The formats taken: unsigned 8-bit, silent at its middle, or signed 16-bit.
    m_silence = m_spec.format == PA_SAMPLE_U8 ? 0x80 : 0x00;
    DeviceResult result = kDeviceOk;
    {
        LoopLock lock(*m_connection);
        m_position.store(0, std::memory_order_relaxed);
        result = m_stream.Connect(m_spec);
    }
    if (result != kDeviceOk) {
        Close();
    }
    return result;
}

DeviceResult PulseInput::Prepare(std::uint8_t* data, std::uint32_t length) {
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

DeviceResult PulseInput::AddBuffer() {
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
    m_queued = true;
    return kDeviceOk;
}

DeviceResult PulseInput::Start() {
    if (!m_connection) {
        return ToResult(PA_ERR_BADSTATE);
    }
    LoopLock lock(*m_connection);
    if (!m_connection->Alive()) {
        return m_connection->FailureCode();
    }
    // After a Reset (or a killed stream): a fresh one.
    if (const DeviceResult result = m_stream.Renew(m_spec); result != kDeviceOk) {
        return result;
    }
    m_started = true;
    if (!m_corked || (m_queued && BufferFull())) {
        return kDeviceOk;  // running already, or nothing more to take
    }
    m_corked = false;
    return m_connection->WaitForOperation(pa_stream_cork(m_stream.Get(), 0, nullptr, nullptr),
                                          kOperationTimeout);
}

DeviceResult PulseInput::GetPosition(DevicePosition& position) {
    if (!m_connection) {
        return ToResult(PA_ERR_BADSTATE);
    }
    position.inBytes = true;
    position.bytes = m_position.load(std::memory_order_acquire);
    return kDeviceOk;
}

DeviceResult PulseInput::Reset() {
    if (!m_connection) {
        return ToResult(PA_ERR_BADSTATE);
    }
    LoopLock lock(*m_connection);
    StopCapture();
    m_position.store(0, std::memory_order_relaxed);
    return kDeviceOk;
}

DeviceResult PulseInput::Unprepare() {
    if (!m_prepared) {
        return kDeviceOk;
    }
    {
        LoopLock lock(*m_connection);
        // A buffer still being filled is not handed back; a full one is.
        if (m_queued && !BufferFull()) {
            return ToResult(PA_ERR_BADSTATE);
        }
        m_queued = false;
        m_data = nullptr;
        m_length = 0;
    }
    m_prepared = false;
    return kDeviceOk;
}

DeviceResult PulseInput::Close() {
    if (!m_connection) {
        return kDeviceOk;
    }
    {
        LoopLock lock(*m_connection);
        StopCapture();
        m_data = nullptr;
        m_length = 0;
    }
    // The engine's connection stays for its next open; a device's own goes with its Close.
    m_connection.reset();
    if (m_ownSession) {
        m_session->Drop();
    }
    m_prepared = false;
    m_position.store(0, std::memory_order_relaxed);
    return kDeviceOk;
}

int PulseInput::ConnectRecord(pa_stream* stream) {
    pa_stream_set_read_callback(stream, &PulseInput::OnRead, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(-1);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kCaptureFragment, &m_spec));
    // Made running, so that the command which starts the capture waits for the server once:
    // what arrives before Start is dropped.
    m_corked = false;
    return pa_stream_connect_record(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY);
}

void PulseInput::StopCapture() {
    m_queued = false;
    m_started = false;
    m_stream.Release();
    m_corked = true;
}

bool PulseInput::BufferFull() const {
    return m_position.load(std::memory_order_relaxed) >= m_length;
}

void PulseInput::OnRead(pa_stream* /*stream*/, std::size_t /*length*/, void* self) {
    static_cast<PulseInput*>(self)->TakeData();
}

void PulseInput::TakeData() {
    for (;;) {
        const void* bytes = nullptr;
        std::size_t count = 0;
        if (pa_stream_peek(m_stream.Get(), &bytes, &count) < 0 || count == 0) {
            return;
        }
        // A null pointer with a count is a hole in the stream: written as silence.
        if (m_queued && m_started) {
            CaptureBuffer buffer{m_data, m_length, m_position.load(std::memory_order_relaxed),
                                 m_silence};
            if (PutFragment(buffer, bytes, count) > 0) {
                m_position.store(buffer.position, std::memory_order_release);
            }
        }
        pa_stream_drop(m_stream.Get());
        if (m_queued && m_started && !m_corked && BufferFull()) {
            // Full: the rest would be dropped anyway.
            m_corked = true;
            if (pa_operation* cork = pa_stream_cork(m_stream.Get(), 1, nullptr, nullptr)) {
                pa_operation_unref(cork);
            }
        }
    }
}

}  // namespace tavrel::pulse
