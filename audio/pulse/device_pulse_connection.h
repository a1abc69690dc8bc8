// Private to the libpulse device layer: one connection to the default sound server, with its
// own threaded main loop. The loop's thread is the only thread of the device layer; it runs
// the library's callbacks with the loop's lock held, and every call from the engine's thread
// takes the same lock (LoopLock).
#pragma once

#include <pulse/pulseaudio.h>

#include <string>

#include "device.h"

namespace tavrel::pulse {

// Device results are libpulse's PA_ERR_* codes; 0 is success.
DeviceResult ToResult(int paError);
// The library's own text for a code (pa_strerror).
std::string ErrorText(DeviceResult code);

// How long a step that waits for the server may take before it fails with PA_ERR_TIMEOUT.
inline constexpr pa_usec_t kConnectTimeout = 5 * PA_USEC_PER_SEC;
inline constexpr pa_usec_t kOperationTimeout = 3 * PA_USEC_PER_SEC;

// Stream buffering: positions advance in steps of about 20 ms.
inline constexpr pa_usec_t kCaptureFragment = 20 * PA_USEC_PER_MSEC;
inline constexpr pa_usec_t kPlaybackTarget = 50 * PA_USEC_PER_MSEC;

// Maps the engine's format to libpulse's sample format: PCM, 8-bit unsigned or 16-bit signed
// little-endian. Returns 0 or PA_ERR_NOTSUPPORTED.
DeviceResult ToSampleSpec(const WaveFormat& format, pa_sample_spec& sampleFormat);

class Connection final {
  public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Starts the loop's thread and connects to the default server (no autospawn). Call
    // without the lock. On failure everything is released again.
    DeviceResult Connect(const char* applicationName);
    // Disconnects and joins the loop's thread. Call without the lock, after the owner has
    // released its streams.
    void Disconnect();

    bool IsConnected() const { return m_loop != nullptr; }
    pa_context* Context() const { return m_context; }

    void Lock() { pa_threaded_mainloop_lock(m_loop); }
    void Unlock() { pa_threaded_mainloop_unlock(m_loop); }
    // Wakes a waiter; for the callbacks (lock held, loop thread).
    void Signal() { pa_threaded_mainloop_signal(m_loop, 0); }

    // Lock held: whether the context is still connected.
    bool Alive() const;
    // Lock held: the context's reason for failing, never 0.
    DeviceResult FailureCode() const;

    // Lock held: waits until done() holds, giving 0, or until the context fails or the
    // timeout passes, giving the reason. The callbacks that change what done() reads must
    // call Signal().
    template <typename Done>
    DeviceResult WaitUntil(Done done, pa_usec_t timeout);

    // Lock held: waits until the operation has completed or was cancelled (0), then releases
    // it; on a failed context or a timeout the operation is cancelled and the reason returned.
    // A null operation is the library's refusal: the context's error.
    DeviceResult WaitForOperation(pa_operation* operation, pa_usec_t timeout);

    // Lock held: a callback for pa_operation_set_state_callback with this as user data.
    static void SignalCallback(pa_operation* operation, void* self);

  private:
    static void OnContextState(pa_context* context, void* self);
    static void OnTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                          void* self);
    pa_time_event* StartTimer(pa_usec_t timeout);
    void StopTimer(pa_time_event* timer);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_timedOut = false;  // lock
};

// Holds the loop's lock for a scope.
class LoopLock final {
  public:
    explicit LoopLock(Connection& connection) : m_connection(connection) { m_connection.Lock(); }
    ~LoopLock() { m_connection.Unlock(); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

  private:
    Connection& m_connection;
};

template <typename Done>
DeviceResult Connection::WaitUntil(Done done, pa_usec_t timeout) {
    pa_time_event* timer = nullptr;
    DeviceResult result = kDeviceOk;
    for (;;) {
        if (done()) {
            break;
        }
        if (!Alive()) {
            result = FailureCode();
            break;
        }
        if (timer == nullptr) {
            timer = StartTimer(timeout);
        } else if (m_timedOut) {
            result = ToResult(PA_ERR_TIMEOUT);
            break;
        }
        pa_threaded_mainloop_wait(m_loop);
    }
    StopTimer(timer);
    return result;
}

// The checks of Prepare that need no lock: open, and bytes to go with a length.
DeviceResult CheckHandedOverBuffer(bool open, const void* data, std::uint32_t length);

}  // namespace tavrel::pulse
