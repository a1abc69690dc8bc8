// Private to the libpulse device layer: the default output as a playback stream on the
// server's default sink.
//
// The loop's thread feeds the one handed-over buffer to the server as it asks for data, and
// drains the stream once all of it was written. The stream is made uncorked: it starts once
// Write has filled its prebuffer. Pause and Restart cork and uncork it.
//
// The position is what the sink has actually played, in bytes, computed from the server's
// timing information (see PlaybackClock): it reaches the buffer's length only once the
// server has acknowledged the drain and the sink's own latency has passed after it, so only
// when everything was heard. (libpulse's interpolating clock is not used: in libpulse 16 it
// runs on while a stream that started corked has not played anything yet.)
//
// A server that goes away (or a stream the server killed) counts as played to the end: the
// position is the buffer's length, and Pause, Restart, Reset, Unprepare and Close succeed.
#pragma once

#include <cstdint>

#include "device.h"
#include "device_pulse_connection.h"
#include "device_pulse_session.h"
#include "device_pulse_stream.h"
#include "playback_clock.h"

namespace tavrel::pulse {

class PulseOutput final : public OutputDevice {
  public:
    // `session`: the connection shared by one engine's devices; without one the device
    // connects at Open and disconnects at Close.
    explicit PulseOutput(std::shared_ptr<Session> session = nullptr);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    DeviceResult Open(const WaveFormat& format) override;
    DeviceResult Prepare(const std::uint8_t* data, std::uint32_t length) override;
    DeviceResult Write() override;
    DeviceResult Pause() override;
    DeviceResult Restart() override;
    DeviceResult GetPosition(DevicePosition& position) override;
    DeviceResult Reset() override;
    DeviceResult Unprepare() override;
    DeviceResult Close() override;

  private:
    // The library's monotonic clock.
    class LibraryTime final : public TimeSource {
      public:
        std::uint64_t Now() const override { return pa_rtclock_now(); }
    };

    // Lock held: sets the callbacks and connects a new playback stream on the default sink,
    // uncorked and waiting for its prebuffer.
    int ConnectPlayback(pa_stream* stream);
    // Lock held: the buffer is no longer read; the stream is released.
    void StopPlayback();
    // Lock held: writes as much of the buffer as the server takes; drains after the last byte.
    void Feed();
    // Lock held: bytes played since Write.
    std::uint32_t PlayedBytes();
    // Lock held: corks or uncorks, waiting for the server, and keeps the clock's running time.
    DeviceResult Cork(bool corked);
    // Lock held: asks the server for fresh timing information (one request at a time).
    void RequestTiming();
    void TakeTiming();

    static void OnWrite(pa_stream* stream, std::size_t length, void* self);
    static void OnDrained(pa_stream* stream, int success, void* self);
    static void OnTiming(pa_stream* stream, int success, void* self);
    static void OnLatencyUpdate(pa_stream* stream, void* self);

    bool m_ownSession;
    std::shared_ptr<Session> m_session;
    std::shared_ptr<Connection> m_connection;  // from Open to Close
    pa_sample_spec m_spec{};
    Stream m_stream;  // lock

    // The handed-over buffer; read by the loop's thread while m_queued.
    const std::uint8_t* m_data = nullptr;  // lock
    std::uint32_t m_length = 0;            // lock
    bool m_prepared = false;
    bool m_queued = false;            // lock: Write until Reset
    bool m_paused = false;            // lock: Pause until Restart
    bool m_corked = false;            // lock: the stream's state as last asked
    pa_operation* m_drain = nullptr;  // lock
    // lock: the last timing request, kept so that it can be cancelled: the connection outlives
    // the device, and an answer must not reach a device that is gone.
    pa_operation* m_timing = nullptr;
    // lock: the pause's timing has come; later information (a server that takes a moment to
    // stop, as PipeWire's does) would move the position of a paused stream.
    bool m_holdTiming = false;
    LibraryTime m_time;
    PlaybackClock m_clock{m_time};  // lock: what was written, run and played since Write
};

}  // namespace tavrel::pulse
