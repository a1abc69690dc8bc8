// Private to the libpulse device layer: the default output as a playback stream on the
// server's default sink.
//
// The loop's thread feeds the one handed-over buffer to the server as it asks for data, and
// drains the stream once all of it was written. Pause and Restart cork and uncork the stream.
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

namespace tavrel::pulse {

class PulseOutput final : public OutputDevice {
  public:
    PulseOutput() = default;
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
    // What the last timing information said, taken when it arrived.
    struct TimingAnchor {
        bool valid = false;
        pa_usec_t at = 0;          // pa_rtclock_now() on arrival
        std::uint64_t played = 0;  // bytes heard by then
        std::uint64_t read = 0;    // bytes the server had taken by then
        bool playing = false;      // the sink was playing the stream on
    };

    // Lock held: a new playback stream on the default sink, corked, ready.
    DeviceResult ConnectStream();
    // Lock held: the buffer is no longer read; the stream is released.
    void StopPlayback();
    // Lock held: whether the stream still plays (context and stream connected).
    bool StreamAlive() const;
    // Lock held: writes as much of the buffer as the server takes; drains after the last byte.
    void Feed();
    // Lock held: bytes played since Write.
    std::uint32_t PlayedBytes();
    // Lock held: corks or uncorks, waiting for the server, and keeps the running time.
    DeviceResult Cork(bool corked);
    // Lock held: bytes the stream can have played in the time it ran uncorked since Write.
    std::uint64_t RunBytes(pa_usec_t now) const;
    // Lock held: the clock back at the start of a buffer.
    void ResetClock();
    // Lock held: asks the server for fresh timing information (one request at a time).
    void RequestTiming();
    // Lock held: fresh timing information, waited for.
    DeviceResult RefreshTiming();
    void TakeTiming();

    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWrite(pa_stream* stream, std::size_t length, void* self);
    static void OnDrained(pa_stream* stream, int success, void* self);
    static void OnTiming(pa_stream* stream, int success, void* self);
    static void OnLatencyUpdate(pa_stream* stream, void* self);

    Connection m_connection;
    pa_sample_spec m_spec{};
    pa_stream* m_stream = nullptr;  // lock

    // The handed-over buffer; read by the loop's thread while m_queued.
    const std::uint8_t* m_data = nullptr;  // lock
    std::uint32_t m_length = 0;            // lock
    bool m_prepared = false;
    bool m_queued = false;            // lock: Write until Reset
    bool m_paused = false;            // lock: Pause until Restart
    bool m_corked = true;             // lock: the stream's state as last asked
    std::uint32_t m_written = 0;      // lock: bytes handed to the server
    pa_operation* m_drain = nullptr;  // lock
    bool m_drained = false;           // lock: the server acknowledged the drain,
    bool m_heardKnown = false;        // lock: timing information came after it,
    pa_usec_t m_heardAt = 0;          // lock: and everything is heard from then on
    pa_usec_t m_runSince = 0;         // lock: uncorked since (0: corked)
    pa_usec_t m_ranFor = 0;           // lock: time run uncorked before that
    bool m_timingPending = false;     // lock
    TimingAnchor m_anchor;            // lock
    std::uint32_t m_played = 0;       // lock: the last position answered (it never goes back)
};

}  // namespace tavrel::pulse
