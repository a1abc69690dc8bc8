#include "device_pulse_stream.h"

#include <utility>

namespace tavrel::pulse {

Stream::Stream(const std::shared_ptr<Connection>& connection, const char* name,
               ConnectFunction connect)
    : m_connection(connection), m_name(name), m_connect(std::move(connect)) {}

DeviceResult Stream::Connect(const pa_sample_spec& format) {
    Release();
    pa_context* context = m_connection->Context();
    m_stream = pa_stream_new(context, m_name, &format, nullptr);
    if (m_stream == nullptr) {
        return ToResult(pa_context_errno(context));
    }
    pa_stream_set_state_callback(m_stream, &Stream::OnState, this);

    DeviceResult result = kDeviceOk;
    if (m_connect(m_stream) < 0) {
        result = ToResult(pa_context_errno(context));
    } else {
        result = m_connection->WaitUntil(
            [this] { return pa_stream_get_state(m_stream) != PA_STREAM_CREATING; },
            kConnectTimeout);
        if (result == kDeviceOk && pa_stream_get_state(m_stream) != PA_STREAM_READY) {
            result = ToResult(pa_context_errno(context));
        }
    }
    if (result != kDeviceOk) {
        Release();
    }
    return result;
}

DeviceResult Stream::Renew(const pa_sample_spec& format) {
    if (m_stream != nullptr && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        return kDeviceOk;
    }
    return Connect(format);  // releases one the server killed
}

void Stream::Release() {
    if (m_stream == nullptr) {
        return;
    }
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(m_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
        pa_stream_disconnect(m_stream);
    }
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

bool Stream::Alive() const {
    return m_connection->Alive() && m_stream != nullptr &&
           pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

void Stream::OnState(pa_stream* /*stream*/, void* self) {
    static_cast<Stream*>(self)->m_connection->Signal();
}

}  // namespace tavrel::pulse
