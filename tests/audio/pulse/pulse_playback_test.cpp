// Playback through the libpulse output device against the fixture's private server: the
// default sink is a null sink whose monitor is the default source, so what is played comes
// back on the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "device.h"
#include "device_streams.h"
#include "pulse_test_support.h"

namespace tavrel {
namespace {

using namespace pulse_test;
using testing::StartPlayback;
using testing::Stop;

// Every tone in these tests uses this frequency and the peak below. The peak is eight times the
// loudness threshold of 1000 used on the recordings, so tone and silence separate clearly, and it
// stays well inside the 16-bit range.
constexpr double kToneHz = 1000.0;
constexpr double kToneAmplitude = 8000.0;

// GoogleTest builds a new fixture for each test, so no test sees another's factory. The devices
// themselves are created in the test bodies and end with them.
class PulsePlayback : public ::testing::Test {
  protected:
    std::shared_ptr<DeviceFactory> m_factory = MakePlatformDeviceFactory();
};

// Plays the whole buffer and returns how long it took from Write until the position reached
// the length (negative if it never did); checks the positions on the way.
double PlayToTheEnd(OutputDevice& output, std::uint32_t length, std::size_t* distinctPositions) {
    // The device must already be open and prepared. The clock starts before Write, so the time
    // spent in that call counts towards the result.
    const auto start = Clock::now();
    if (output.Write() != kDeviceOk) {
        // A refused Write gives the same negative result as a timeout and leaves distinctPositions
        // untouched, so callers check the result first.
        return -1;
    }
    std::uint32_t previous = 0;
    // Starts at one because position zero counts as seen. Positions 0, 0, 400, 800 would give
    // three.
    std::size_t distinct = 1;
    const bool ended = PollUntil(
        [&] {
            const std::uint32_t position = OutputPosition(output);
            // These checks are EXPECT because a fatal ASSERT returns void and cannot be used in a
            // lambda that returns bool. A position that overshoots or goes backwards is therefore
            // reported while polling continues.
            EXPECT_LE(position, length);
            EXPECT_GE(position, previous);
            if (position != previous) {
                ++distinct;
            }
            previous = position;
            return position >= length;
        },
        Seconds(10));
    if (distinctPositions != nullptr) {
        *distinctPositions = distinct;
    }
    return ended ? Seconds(Clock::now() - start).count() : -1;
}

// Recording starts before playback and ends after it, so the capture holds silence, tone, silence.
// The loud span is then located and compared with what was sent.
TEST_F(PulsePlayback, WhatIsPlayedComesBackOnTheMonitor) {
    const std::vector<std::uint8_t> tone = Tone(kToneHz, kToneAmplitude, 1.0);
    const auto length = static_cast<std::uint32_t>(tone.size());
    const std::uint32_t captureLength = BytesFor(4.0);
    // Declared before the devices, so it is destroyed after them: a failed ASSERT that leaves the
    // test early still cannot free the memory under a running capture.
    std::vector<std::uint8_t> captured(captureLength, 0);

    auto input = m_factory->CreateInput();
    auto output = m_factory->CreateOutput();
    ASSERT_EQ(input->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(output->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(input->Prepare(captured.data(), captureLength), kDeviceOk);
    ASSERT_EQ(input->AddBuffer(), kDeviceOk);
    ASSERT_EQ(input->Start(), kDeviceOk);
    // Guarantees a stretch of recorded silence ahead of the tone, which the check on the bytes
    // before the loud span needs.
    ASSERT_TRUE(PollUntil([&] { return InputPosition(*input) >= BytesFor(0.2); }, Seconds(10)));

    ASSERT_EQ(output->Prepare(tone.data(), length), kDeviceOk);
    ASSERT_GE(PlayToTheEnd(*output, length, nullptr), 0.0);
    // Let the end of the sound reach the recorder.
    const std::uint32_t target = InputPosition(*input) + BytesFor(0.3);
    // Waits on the recorder's own position instead of a fixed sleep, so a slow recorder still gets
    // the full 0.3 seconds in. The four-second buffer has to leave room for this, as the position
    // could not reach the target once the buffer was full.
    ASSERT_TRUE(PollUntil([&] { return InputPosition(*input) >= target; }, Seconds(10)));
    const std::uint32_t recorded = InputPosition(*input);
    ASSERT_TRUE(Stop(*input));
    ASSERT_TRUE(Stop(*output));

    // The same second of the same tone at the same level, and silence around it.
    const auto [first, last] = LoudSpan(captured.data(), recorded, 1000);
    // An empty span would make the frequency and level checks below meaningless, so the test ends
    // here.
    ASSERT_GT(last, first) << "nothing came back";
    EXPECT_NEAR(static_cast<double>(last - first), length, BytesFor(0.02));
    const Analysis heard = Analyse(captured.data(), first, last);
    EXPECT_NEAR(heard.hz, kToneHz, kToneHz * 0.02);
    // The RMS of a sine is its peak divided by the square root of two: 8000 gives about 5657, and
    // the check accepts roughly 566 either way.
    const double rms = kToneAmplitude / 1.41421356;
    EXPECT_NEAR(heard.level, rms, rms * 0.1);
    EXPECT_LT(Analyse(captured.data(), 0, first).rms, 50.0);
    EXPECT_LT(Analyse(captured.data(), last, recorded).rms, 50.0);
}

TEST_F(PulsePlayback, PositionReachesTheLengthOnlyAfterTheSoundDuration) {
    const std::vector<std::uint8_t> tone = Tone(kToneHz, kToneAmplitude, 0.5);
    const auto length = static_cast<std::uint32_t>(tone.size());
    auto output = m_factory->CreateOutput();
    ASSERT_EQ(output->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(output->Prepare(tone.data(), length), kDeviceOk);
    EXPECT_EQ(OutputPosition(*output), 0u);
    std::size_t distinct = 0;
    const double took = PlayToTheEnd(*output, length, &distinct);
    ASSERT_GE(took, 0.0) << "the end was never reached";
    // At least 0.475 seconds for half a second of sound. A device that reported bytes as played
    // once they were handed to the server would finish far sooner and fail here.
    EXPECT_GE(took, 0.5 * 0.95);
    EXPECT_LE(took, 3.0);
    // The starting zero is included, so this asks for nine observed advances over the half second.
    EXPECT_GE(distinct, 10u);  // positions advance in small steps
    Sleep(Seconds(0.1));
    // The finished position stays at the length until Reset takes it back to zero.
    EXPECT_EQ(OutputPosition(*output), length);
    EXPECT_EQ(output->Reset(), kDeviceOk);
    EXPECT_EQ(OutputPosition(*output), 0u);
    EXPECT_EQ(output->Unprepare(), kDeviceOk);
    EXPECT_EQ(output->Close(), kDeviceOk);
}

TEST_F(PulsePlayback, PauseHoldsThePositionAndRestartContinues) {
    const std::vector<std::uint8_t> tone = Tone(kToneHz, kToneAmplitude, 1.0);
    const auto length = static_cast<std::uint32_t>(tone.size());
    auto output = m_factory->CreateOutput();
    ASSERT_EQ(output->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(output->Prepare(tone.data(), length), kDeviceOk);
    // Taken before Write so that the total covers both the sound and the two sleeps during the
    // pause, 0.4 and 0.1 seconds.
    const auto start = Clock::now();
    ASSERT_EQ(output->Write(), kDeviceOk);
    ASSERT_TRUE(PollUntil([&] { return OutputPosition(*output) >= BytesFor(0.2); }, Seconds(10)));

    ASSERT_EQ(output->Pause(), kDeviceOk);
    const std::uint32_t paused = OutputPosition(*output);
    EXPECT_LT(paused, length);
    Sleep(Seconds(0.4));
    EXPECT_EQ(OutputPosition(*output), paused);
    EXPECT_EQ(output->Pause(), kDeviceOk);  // a second pause changes nothing
    Sleep(Seconds(0.1));
    EXPECT_EQ(OutputPosition(*output), paused);

    ASSERT_EQ(output->Restart(), kDeviceOk);
    // Checked apart from the end so that a restart that never resumes fails on its own, and
    // sooner.
    EXPECT_TRUE(PollUntil([&] { return OutputPosition(*output) > paused; }, Seconds(5)));
    ASSERT_TRUE(PollUntil([&] { return OutputPosition(*output) >= length; }, Seconds(10)));
    // The sound's second plus the half second of pause.
    EXPECT_GE(Seconds(Clock::now() - start).count(), (1.0 + 0.5) * 0.95);
    EXPECT_EQ(output->Restart(), kDeviceOk);  // restart without pause changes nothing
    EXPECT_TRUE(Stop(*output));
}

// Position checks alone cannot show that the sound really stopped, so this test looks for the gap
// in the recording itself.
TEST_F(PulsePlayback, PausedSoundIsSilentOnTheMonitor) {
    const std::vector<std::uint8_t> tone = Tone(kToneHz, kToneAmplitude, 1.0);
    const auto length = static_cast<std::uint32_t>(tone.size());
    const std::uint32_t captureLength = BytesFor(5.0);
    std::vector<std::uint8_t> captured(captureLength, 0);
    auto input = m_factory->CreateInput();
    auto output = m_factory->CreateOutput();
    ASSERT_EQ(input->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(output->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(input->Prepare(captured.data(), captureLength), kDeviceOk);
    ASSERT_EQ(input->AddBuffer(), kDeviceOk);
    ASSERT_EQ(input->Start(), kDeviceOk);
    ASSERT_EQ(output->Prepare(tone.data(), length), kDeviceOk);
    ASSERT_EQ(output->Write(), kDeviceOk);
    ASSERT_TRUE(PollUntil([&] { return OutputPosition(*output) >= BytesFor(0.3); }, Seconds(10)));
    ASSERT_EQ(output->Pause(), kDeviceOk);
    Sleep(Seconds(0.5));
    ASSERT_EQ(output->Restart(), kDeviceOk);
    ASSERT_TRUE(PollUntil([&] { return OutputPosition(*output) >= length; }, Seconds(10)));
    const std::uint32_t target = InputPosition(*input) + BytesFor(0.3);
    ASSERT_TRUE(PollUntil([&] { return InputPosition(*input) >= target; }, Seconds(10)));
    const std::uint32_t recorded = InputPosition(*input);
    ASSERT_EQ(input->Reset(), kDeviceOk);
    ASSERT_EQ(output->Reset(), kDeviceOk);

    // All of the tone came back, with a silent gap of about the pause inside it.
    const auto [first, last] = LoudSpan(captured.data(), recorded, 1000);
    ASSERT_GT(last, first);
    std::size_t loud = 0;
    std::size_t longestQuiet = 0;
    std::size_t quiet = 0;
    for (std::size_t offset = first; offset + 1 < last; offset += 2) {
        // Joins two little-endian bytes into a signed sample: 0x40 0x1F becomes 8000, and 0xC0
        // 0xE0 becomes -8000 through the cast.
        const auto value =
            static_cast<std::int16_t>(captured[offset] | (captured[offset + 1] << 8));
        if (value > 1000 || value < -1000) {
            loud += 2;
            // Any loud sample ends the run, so the brief dips around zero crossings never add up
            // and the longest run is the pause.
            quiet = 0;
        } else {
            quiet += 2;
            longestQuiet = std::max(longestQuiet, quiet);
        }
    }
    // A sine spends a little of each period below the threshold.
    EXPECT_NEAR(static_cast<double>(loud), length * 0.92, length * 0.08);
    // The pause lasts about 0.5 seconds; the range allows for buffering at either edge.
    EXPECT_GE(longestQuiet, BytesFor(0.4));
    EXPECT_LE(longestQuiet, BytesFor(0.8));
    EXPECT_NEAR(Analyse(captured.data(), first, first + BytesFor(0.2)).hz, kToneHz, kToneHz * 0.02);
}

// With no bytes to play, position zero is already the end, and a null buffer is accepted. Pause
// and Restart must still succeed.
TEST_F(PulsePlayback, ZeroLengthBufferIsPlayedAtOnce) {
    auto output = m_factory->CreateOutput();
    ASSERT_TRUE(StartPlayback(*output, Mono16(), nullptr, 0));
    EXPECT_EQ(OutputPosition(*output), 0u);
    EXPECT_EQ(output->Pause(), kDeviceOk);
    EXPECT_EQ(output->Restart(), kDeviceOk);
    EXPECT_EQ(OutputPosition(*output), 0u);
    EXPECT_TRUE(Stop(*output));
}

TEST_F(PulsePlayback, ShortAndOddLengthsPlayToTheirEnd) {
    const std::vector<std::uint8_t> tone = Tone(kToneHz, kToneAmplitude, 0.5);
    // Two bytes are a single 16-bit sample; the odd lengths end in half a sample. The position
    // must still reach the exact byte count, because PlayToTheEnd rejects anything above it and
    // waits for anything below.
    for (const std::uint32_t length : {2u, 641u, 3201u, BytesFor(0.1) + 1}) {
        auto output = m_factory->CreateOutput();
        ASSERT_EQ(output->Open(Mono16()), kDeviceOk);
        ASSERT_EQ(output->Prepare(tone.data(), length), kDeviceOk);
        const double took = PlayToTheEnd(*output, length, nullptr);
        EXPECT_GE(took, 0.0) << "length " << length;
        EXPECT_GE(took, static_cast<double>(length) / kBytesPerSecond * 0.9) << "length " << length;
        EXPECT_TRUE(Stop(*output));
    }
}

TEST_F(PulsePlayback, ResetStopsAndTheOpenDevicePlaysAgain) {
    const std::vector<std::uint8_t> tone = Tone(kToneHz, kToneAmplitude, 2.0);
    const auto length = static_cast<std::uint32_t>(tone.size());
    auto output = m_factory->CreateOutput();
    ASSERT_TRUE(StartPlayback(*output, Mono16(), tone.data(), length));
    ASSERT_TRUE(PollUntil([&] { return OutputPosition(*output) >= BytesFor(0.1); }, Seconds(10)));
    // Still playing: the buffer is not handed back before the stop.
    EXPECT_NE(output->Unprepare(), kDeviceOk);
    ASSERT_EQ(output->Reset(), kDeviceOk);
    EXPECT_EQ(OutputPosition(*output), 0u);
    ASSERT_EQ(output->Unprepare(), kDeviceOk);

    const std::uint32_t shortLength = BytesFor(0.2);
    ASSERT_EQ(output->Prepare(tone.data(), shortLength), kDeviceOk);
    // The lower bound of 0.18 seconds also catches the -1 of a failed run, and a position left
    // over from the first sound would end this one too early.
    EXPECT_GE(PlayToTheEnd(*output, shortLength, nullptr), 0.2 * 0.9);
    EXPECT_TRUE(Stop(*output));
}

// Pause is accepted before anything is written and stays in force: Write succeeds but playback
// waits.
TEST_F(PulsePlayback, WriteWhilePausedWaitsForRestart) {
    const std::vector<std::uint8_t> tone = Tone(kToneHz, kToneAmplitude, 0.3);
    const auto length = static_cast<std::uint32_t>(tone.size());
    auto output = m_factory->CreateOutput();
    ASSERT_EQ(output->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(output->Pause(), kDeviceOk);
    ASSERT_EQ(output->Prepare(tone.data(), length), kDeviceOk);
    ASSERT_EQ(output->Write(), kDeviceOk);
    // As long as the whole tone, so a device that ignored the pause would have moved well off zero
    // by now.
    Sleep(Seconds(0.3));
    EXPECT_EQ(OutputPosition(*output), 0u);
    ASSERT_EQ(output->Restart(), kDeviceOk);
    EXPECT_TRUE(PollUntil([&] { return OutputPosition(*output) >= length; }, Seconds(10)));
    EXPECT_TRUE(Stop(*output));
}

}  // namespace
}  // namespace tavrel
