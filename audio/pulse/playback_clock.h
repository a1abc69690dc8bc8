// Private to the libpulse device layer: what a playback stream has actually played, in bytes of
// the handed-over buffer, from the server's timing information and the time the stream ran.
//
// It calls no library: the output device tells it what happens (bytes written, cork and uncork,
// the drain's acknowledgement, each timing information as plain values) and it reads the time
// from a TimeSource, which tests set by hand. Every call runs under the loop's lock.
//
// The position never goes back, never passes what was written while the sink plays, never
// passes what the stream can have played in the time it ran uncorked, and reaches the length
// only once the drain was acknowledged, the sink's latency as reported after it has passed and
// the stream has run for the sound's whole duration. A stream lost to the server counts as
// played to the end.
#pragma once

#include <cstdint>

namespace tavrel::pulse {

// A monotonic clock in microseconds.
class TimeSource {
  public:
    virtual ~TimeSource() = default;
    virtual std::uint64_t Now() const = 0;
};

// The stream's sample format as the clock needs it.
struct ClockFormat {
    std::uint32_t rate = 0;        // frames per second
    std::uint32_t frameBytes = 0;  // bytes per frame, all channels
};

// The fields of the server's timing information that the clock reads.
struct ServerTiming {
    std::int64_t readIndex = 0;       // bytes the server has taken from the stream
    bool readIndexCorrupt = false;    // the index is not to be trusted
    std::uint64_t sinkUsec = 0;       // the sink's latency
    std::uint64_t transportUsec = 0;  // how old the information is on arrival
    bool playing = false;             // the sink is playing the stream
};

class PlaybackClock final {
  public:
    explicit PlaybackClock(const TimeSource& time) : m_time(time) {}
    PlaybackClock(const PlaybackClock&) = delete;
    PlaybackClock& operator=(const PlaybackClock&) = delete;

    // The format of the stream from now on.
    void SetFormat(ClockFormat format) { m_format = format; }
    // Back at the start of a buffer of `length` bytes: nothing written, played or run yet.
    void Start(std::uint32_t length);
    // Nothing to count: no buffer, position 0.
    void Stop() { Start(0); }

    // Bytes of the buffer handed to the server (a last partial frame counts as what it holds).
    void AddWritten(std::uint32_t count);
    std::uint32_t Written() const { return m_written; }

    // Before the stream is asked to run: its run time counts from now.
    void Uncorking();
    // Before the stream is asked to stop: the sink no longer plays it on.
    void Corking();
    // After the stream was asked to stop (done or not): its run time stops counting.
    void Corked();
    // Whether the stream was last asked to run.
    bool Running() const { return m_running; }

    // The server acknowledged the drain: it passed everything to the sink, which holds at most
    // its latency, which the next timing information tells.
    void DrainAcknowledged();
    // No acknowledgement will come: everything is heard once the rest has had time to play.
    void DrainUnacknowledged();
    // Whether a drain was acknowledged (or will not be).
    bool Drained() const { return m_drained; }

    // Timing information that has just arrived.
    void TakeTiming(const ServerTiming& timing);

    // The stream is gone (the server went away or killed it): played to the end.
    void Lost() { m_played = m_length; }
    // Whether the position has reached the length (at once for an empty buffer).
    bool Ended() const { return m_played >= m_length; }
    // Bytes played since Start.
    std::uint32_t Position();

  private:
    // What the last timing information said, taken when it arrived.
    struct Anchor {
        bool valid = false;
        std::uint64_t at = 0;      // the time on arrival
        std::uint64_t played = 0;  // bytes heard by then
        std::uint64_t read = 0;    // bytes the server had taken by then
        bool playing = false;      // the sink was playing the stream on
    };

    // Bytes the stream can have played in the time it ran uncorked since Start.
    std::uint64_t RunBytes(std::uint64_t now) const;
    // Rounded down to whole frames, as the library's own conversions are.
    std::uint64_t UsecToBytes(std::uint64_t usec) const;
    std::uint64_t BytesToUsec(std::uint64_t bytes) const;

    const TimeSource& m_time;
    ClockFormat m_format;
    std::uint32_t m_length = 0;
    std::uint32_t m_written = 0;
    bool m_running = false;        // Uncorking until Corking
    bool m_counting = false;       // Uncorking until Corked: the run time counts
    std::uint64_t m_runSince = 0;  // while counting
    std::uint64_t m_ranFor = 0;    // time run before that
    bool m_drained = false;        // the drain was acknowledged,
    bool m_heardKnown = false;     // timing information came after it,
    std::uint64_t m_heardAt = 0;   // and everything is heard from then on
    Anchor m_anchor;
    std::uint32_t m_played = 0;  // the last position answered (it never goes back)
};

}  // namespace tavrel::pulse
