#include "device_pulse_connection.h"

namespace tavrel::pulse {

DeviceResult ToResult(int paError) {
    if (paError < 0) {
        paError = -paError;
    }
    // A failure that left no code still must not read as success.
    if (paError == PA_OK) {
        paError = PA_ERR_UNKNOWN;
    }
    return static_cast<DeviceResult>(paError);
}

std::string ErrorText(DeviceResult code) {
    const char* text = nullptr;
    if (code < static_cast<DeviceResult>(PA_ERR_MAX)) {
        text = pa_strerror(static_cast<int>(code));
    }
    if (text == nullptr) {
        return "Unknown error code " + std::to_string(code);
    }
    return text;
}

DeviceResult ToSampleSpec(const WaveFormat& format, pa_sample_spec& sampleFormat) {
    if (format.wFormatTag != kFormatPcm) {
        return ToResult(PA_ERR_NOTSUPPORTED);
    }
    switch (format.wBitsPerSample) {
        case 8:
            sampleFormat.format = PA_SAMPLE_U8;
            break;
        case 16:
            sampleFormat.format = PA_SAMPLE_S16LE;
            break;
        default:
            return ToResult(PA_ERR_NOTSUPPORTED);
    }
    if (format.nChannels == 0 || format.nChannels > PA_CHANNELS_MAX) {
        return ToResult(PA_ERR_NOTSUPPORTED);
    }
    sampleFormat.channels = static_cast<std::uint8_t>(format.nChannels);
    sampleFormat.rate = format.nSamplesPerSec;
    if (pa_sample_spec_valid(&sampleFormat) == 0) {
        return ToResult(PA_ERR_NOTSUPPORTED);
    }
    return kDeviceOk;
}

Connection::~Connection() {
    Disconnect();
}

DeviceResult Connection::Connect(const char* applicationName) {
    if (m_loop != nullptr) {
        return ToResult(PA_ERR_BADSTATE);
    }
    m_loop = pa_threaded_mainloop_new();
    if (m_loop == nullptr) {
        return ToResult(PA_ERR_INTERNAL);
    }
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), applicationName);
    if (m_context == nullptr) {
        Disconnect();
        return ToResult(PA_ERR_INTERNAL);
    }
    pa_context_set_state_callback(m_context, &Connection::OnContextState, this);
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        Disconnect();
        return ToResult(PA_ERR_INTERNAL);
    }

    DeviceResult result = kDeviceOk;
    {
        LoopLock lock(*this);
        // The component must not start a daemon inside its host process.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            result = FailureCode();
        } else {
            result =
                WaitUntil([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; },
                          kConnectTimeout);
        }
    }
    if (result != kDeviceOk) {
        Disconnect();
    }
    return result;
}

void Connection::Disconnect() {
    if (m_loop == nullptr) {
        return;
    }
    if (m_context != nullptr) {
        {
            LoopLock lock(*this);
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        m_context = nullptr;
    }
    // Joins the thread (a loop never started is only freed).
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

bool Connection::Alive() const {
    const pa_context_state_t state = pa_context_get_state(m_context);
    return PA_CONTEXT_IS_GOOD(state) != 0;
}

DeviceResult Connection::FailureCode() const {
    const int error = pa_context_errno(m_context);
    return ToResult(error == PA_OK ? PA_ERR_CONNECTIONTERMINATED : error);
}

DeviceResult Connection::WaitForOperation(pa_operation* operation, pa_usec_t timeout) {
    if (operation == nullptr) {
        return FailureCode();
    }
    pa_operation_set_state_callback(operation, &Connection::SignalCallback, this);
    const DeviceResult result = WaitUntil(
        [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, timeout);
    pa_operation_set_state_callback(operation, nullptr, nullptr);
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        pa_operation_cancel(operation);
    }
    pa_operation_unref(operation);
    return result;
}

void Connection::SignalCallback(pa_operation* /*operation*/, void* self) {
    static_cast<Connection*>(self)->Signal();
}

void Connection::OnContextState(pa_context* /*context*/, void* self) {
    static_cast<Connection*>(self)->Signal();
}

void Connection::OnTimeout(pa_mainloop_api* /*api*/, pa_time_event* /*event*/,
                           const struct timeval* /*tv*/, void* self) {
    auto* connection = static_cast<Connection*>(self);
    connection->m_timedOut = true;
    connection->Signal();
}

pa_time_event* Connection::StartTimer(pa_usec_t timeout) {
    m_timedOut = false;
    return pa_context_rttime_new(m_context, pa_rtclock_now() + timeout, &Connection::OnTimeout,
                                 this);
}

void Connection::StopTimer(pa_time_event* timer) {
    if (timer == nullptr) {
        return;
    }
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    api->time_free(timer);
}

DeviceResult CheckHandedOverBuffer(bool open, const void* data, std::uint32_t length) {
    if (!open) {
        return ToResult(PA_ERR_BADSTATE);
    }
    if (data == nullptr && length > 0) {
        return ToResult(PA_ERR_INVALID);
    }
    return kDeviceOk;
}

}  // namespace tavrel::pulse
