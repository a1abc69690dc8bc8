// The playback clock on a clock set by hand: what the server's timing information and the
// stream's run time let the position say, without a server.
#include <gtest/gtest.h>
#include <pulse/sample.h>

#include <cstdint>
#include <vector>

#include "playback_clock.h"

namespace tavrel::pulse {
namespace {

class ManualTime final : public TimeSource {
  public:
    std::uint64_t Now() const override { return m_now; }
    void Set(std::uint64_t usec) { m_now = usec; }

  private:
    std::uint64_t m_now = 0;
};

constexpr std::uint64_t kMs = 1000;
// Mono, 16 bits, 32000 Hz: 64 bytes a millisecond.
constexpr std::uint32_t kBytesPerMs = 64;

std::uint32_t Bytes(std::uint64_t ms) {
    return static_cast<std::uint32_t>(ms * kBytesPerMs);
}

ServerTiming Timing(std::uint32_t read, std::uint64_t sinkMs, bool playing) {
    ServerTiming timing;
    timing.readIndex = read;
    timing.sinkUsec = sinkMs * kMs;
    timing.playing = playing;
    return timing;
}

class PlaybackClockTest : public ::testing::Test {
  protected:
    PlaybackClockTest() { m_clock.SetFormat({32000, 2}); }

    void At(std::uint64_t ms) { m_time.Set(ms * kMs); }
    // The whole buffer handed over and the stream running from `ms` on.
    void StartPlaying(std::uint32_t length, std::uint64_t ms) {
        At(ms);
        m_clock.Start(length);
        m_clock.AddWritten(length);
        m_clock.Uncorking();
    }
    void Pause(std::uint64_t ms) {
        At(ms);
        m_clock.Corking();
        m_clock.Corked();
    }
    std::uint32_t PositionAt(std::uint64_t ms) {
        At(ms);
        return m_clock.Position();
    }

    ManualTime m_time;
    PlaybackClock m_clock{m_time};
};

TEST_F(PlaybackClockTest, FollowsTheSinkBetweenTimingUpdates) {
    StartPlaying(Bytes(1000), 5);
    EXPECT_EQ(PositionAt(5), 0u);  // nothing heard before any information
    // 100 ms in, the server has taken 120 ms, of which the sink still holds 20 ms.
    At(105);
    m_clock.TakeTiming(Timing(Bytes(120), 20, true));
    EXPECT_EQ(PositionAt(105), Bytes(100));
    EXPECT_EQ(PositionAt(155), Bytes(150));  // the sink plays on
    // Information one transport delay old counts that delay as played.
    ServerTiming late = Timing(Bytes(190), 20, true);
    late.transportUsec = 10 * kMs;
    At(195);
    m_clock.TakeTiming(late);
    EXPECT_EQ(PositionAt(195), Bytes(180));
    // A read index the library marks as not to be trusted is ignored: the sink plays on.
    ServerTiming corrupt = Timing(0, 0, false);
    corrupt.readIndexCorrupt = true;
    m_clock.TakeTiming(corrupt);
    EXPECT_EQ(PositionAt(245), Bytes(230));
}

TEST_F(PlaybackClockTest, NeverGoesBackNorPastWhatWasWrittenOrRun) {
    const std::uint32_t length = Bytes(1000);
    At(0);
    m_clock.Start(length);
    m_clock.AddWritten(Bytes(100));
    m_clock.Uncorking();
    At(50);
    m_clock.TakeTiming(Timing(Bytes(100), 0, true));
    // The sink has all that was written, but the stream has run only 50 ms.
    EXPECT_EQ(PositionAt(50), Bytes(50));
    // Later the sink would be past what was written: held there.
    EXPECT_EQ(PositionAt(400), Bytes(100));
    // Information that says less (an older index, a larger latency) changes nothing.
    At(410);
    m_clock.TakeTiming(Timing(Bytes(80), 40, true));
    EXPECT_EQ(PositionAt(410), Bytes(100));
}

TEST_F(PlaybackClockTest, UnderrunHoldsUntilTheSinkPlaysAgain) {
    const std::uint32_t length = Bytes(1000);
    At(0);
    m_clock.Start(length);
    m_clock.AddWritten(Bytes(200));
    m_clock.Uncorking();
    At(100);
    m_clock.TakeTiming(Timing(Bytes(120), 20, true));
    EXPECT_EQ(PositionAt(150), Bytes(150));
    // The sink ran dry: what the server had taken, less what the sink held, and no more.
    At(300);
    m_clock.TakeTiming(Timing(Bytes(200), 0, false));
    EXPECT_EQ(PositionAt(300), Bytes(200));
    EXPECT_EQ(PositionAt(900), Bytes(200));
    // More data, and the sink plays on from there.
    m_clock.AddWritten(Bytes(800));
    At(900);
    m_clock.TakeTiming(Timing(Bytes(220), 20, true));
    EXPECT_EQ(PositionAt(900), Bytes(200));
    EXPECT_EQ(PositionAt(1000), Bytes(300));
}

TEST_F(PlaybackClockTest, PauseHoldsThePositionAndResumeGoesOn) {
    const std::uint32_t length = Bytes(300);
    StartPlaying(length, 0);
    At(100);
    m_clock.TakeTiming(Timing(Bytes(120), 20, true));
    Pause(120);
    EXPECT_FALSE(m_clock.Running());
    // Stopped: until fresh information, no more than the sink had heard by the last one.
    EXPECT_EQ(PositionAt(500), Bytes(100));
    // Corked: what the sink held was heard (or rewound out of what was taken).
    m_clock.TakeTiming(Timing(Bytes(130), 20, false));
    const std::uint32_t paused = PositionAt(120);
    EXPECT_EQ(paused, Bytes(120));
    EXPECT_EQ(PositionAt(2000), paused);

    At(2000);
    m_clock.Uncorking();
    m_clock.TakeTiming(Timing(Bytes(160), 20, true));
    EXPECT_EQ(PositionAt(2000), paused);
    // The sink's estimate (190 ms) is ahead of the 170 ms the stream has run.
    EXPECT_EQ(PositionAt(2050), Bytes(170));
    // The end: the drain acknowledged, the sink empty, and 300 ms run, pause not counted.
    At(2100);
    m_clock.DrainAcknowledged();
    m_clock.TakeTiming(Timing(length, 0, true));
    EXPECT_LT(PositionAt(2179), length);
    EXPECT_EQ(PositionAt(2180), length);
}

TEST_F(PlaybackClockTest, TheEndWaitsForTheDrainTheSinkAndTheRunTime) {
    const std::uint32_t length = Bytes(100);
    StartPlaying(length, 0);
    At(30);
    m_clock.TakeTiming(Timing(length, 70, true));
    // Without the drain's acknowledgement the last byte is never counted as heard.
    EXPECT_EQ(PositionAt(500), length - 1);

    StartPlaying(length, 1000);
    At(1030);
    m_clock.DrainAcknowledged();
    EXPECT_FALSE(m_clock.Ended());
    EXPECT_LT(PositionAt(1500), length);  // no information since the acknowledgement
    At(1500);
    m_clock.TakeTiming(Timing(length, 70, true));
    EXPECT_LT(PositionAt(1569), length);  // the sink still held 70 ms
    EXPECT_EQ(PositionAt(1570), length);
    EXPECT_TRUE(m_clock.Ended());
    // Once reached, the end stays, whatever comes after.
    m_clock.TakeTiming(Timing(0, 0, false));
    EXPECT_EQ(PositionAt(1600), length);

    // A sink that reports itself empty at once still has to run the sound's whole duration.
    StartPlaying(length, 3000);
    At(3010);
    m_clock.DrainAcknowledged();
    m_clock.TakeTiming(Timing(length, 0, true));
    EXPECT_LT(PositionAt(3099), length);
    EXPECT_EQ(PositionAt(3100), length);
}

TEST_F(PlaybackClockTest, WithoutAnAcknowledgementTheRestPlaysOut) {
    const std::uint32_t length = Bytes(200);
    StartPlaying(length, 0);
    At(100);
    m_clock.TakeTiming(Timing(Bytes(100), 0, false));
    EXPECT_EQ(PositionAt(100), Bytes(100));
    m_clock.DrainUnacknowledged();
    EXPECT_TRUE(m_clock.Drained());
    EXPECT_LT(PositionAt(199), length);
    EXPECT_EQ(PositionAt(200), length);
}

TEST_F(PlaybackClockTest, ALostStreamCountsAsPlayedToTheEnd) {
    const std::uint32_t length = Bytes(1000);
    StartPlaying(length, 0);
    At(100);
    m_clock.TakeTiming(Timing(Bytes(120), 20, true));
    EXPECT_EQ(PositionAt(100), Bytes(100));
    m_clock.Lost();
    EXPECT_TRUE(m_clock.Ended());
    EXPECT_EQ(PositionAt(100), length);
    Pause(200);
    EXPECT_EQ(PositionAt(300), length);
    // A new buffer starts from nothing; so does a stop.
    m_clock.Start(length);
    EXPECT_EQ(PositionAt(300), 0u);
    m_clock.Stop();
    EXPECT_TRUE(m_clock.Ended());
    EXPECT_EQ(PositionAt(400), 0u);
}

TEST_F(PlaybackClockTest, AnOddLengthEndsOnItsLastByte) {
    for (const std::uint32_t length : {1u, 641u, 3201u}) {
        SCOPED_TRACE(length);
        At(0);
        m_clock.Start(length);
        m_clock.AddWritten(length - length % 2);
        m_clock.AddWritten(length);  // the last partial frame, and never more than the buffer
        EXPECT_EQ(m_clock.Written(), length);
        m_clock.Uncorking();
        m_clock.TakeTiming(Timing(length + 1, 0, true));  // completed with silence
        EXPECT_LT(PositionAt(100), length);
        EXPECT_EQ(PositionAt(100) % 2, 0u);  // whole frames until the end
        m_clock.DrainAcknowledged();
        m_clock.TakeTiming(Timing(length + 1, 0, true));
        EXPECT_EQ(PositionAt(200), length);
    }
}

// The run-time bound in bytes is the library's own conversion (rounded down to whole frames).
TEST(PlaybackClockFormat, ConvertsTimeAsTheLibraryDoes) {
    struct Case {
        pa_sample_format_t format;
        std::uint8_t channels;
        std::uint32_t rate;
    };
    const std::vector<Case> cases = {{PA_SAMPLE_S16LE, 1, 32000},
                                     {PA_SAMPLE_U8, 1, 8000},
                                     {PA_SAMPLE_S16LE, 2, 44100},
                                     {PA_SAMPLE_U8, 3, 11025},
                                     {PA_SAMPLE_S16LE, 7, 48000}};
    for (const Case& c : cases) {
        const pa_sample_spec sampleSpec{c.format, c.rate, c.channels};
        for (const std::uint64_t usec : {std::uint64_t{1}, std::uint64_t{22}, std::uint64_t{999},
                                         std::uint64_t{33333}, std::uint64_t{3600000001}}) {
            SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << int{c.channels} << " x "
                                            << pa_sample_size(&sampleSpec) << " bytes, " << usec);
            ManualTime time;
            PlaybackClock clock(time);
            clock.SetFormat({c.rate, static_cast<std::uint32_t>(pa_frame_size(&sampleSpec))});
            clock.Start(UINT32_MAX);
            clock.AddWritten(UINT32_MAX);
            clock.Uncorking();
            clock.TakeTiming(Timing(INT32_MAX, 0, true));
            time.Set(usec);
            EXPECT_EQ(clock.Position(), pa_usec_to_bytes(usec, &sampleSpec));
        }
    }
}

}  // namespace
}  // namespace tavrel::pulse
