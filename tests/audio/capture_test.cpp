#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scripted_device.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

using Calls = std::vector<std::string>;

class Capture : public ::testing::Test {
  protected:
    testing::ScopedScriptedDevices devices;
    testing::DeviceScript& script = devices.script();
    WaveAudio wave{1, 32000, 16};
};

TEST_F(Capture, StartHandsOverAZeroedBufferInOrder) {
    ASSERT_TRUE(wave.StartRecording(30.0));
    EXPECT_EQ(script.calls, (Calls{"in.Open", "in.Prepare", "in.AddBuffer", "in.Start"}));
    ASSERT_EQ(script.inputLength, 1'920'000u);
    for (std::uint32_t i = 0; i < script.inputLength; i += 4099) {
        ASSERT_EQ(script.inputBuffer[i], 0);
    }
    EXPECT_EQ(script.inputFormat.nSamplesPerSec, 32000u);
    EXPECT_TRUE(wave.IsRecording());
}

TEST_F(Capture, LengthIsTruncatedAndMayBeOdd) {
    struct Case {
        double seconds;
        std::uint32_t length;
    };
    for (const Case& c :
         {Case{0.5, 32000}, Case{0.1, 6400}, Case{0.0000234375, 1}, Case{1.0 / 3.0, 21333}}) {
        ASSERT_TRUE(wave.Reset());
        ASSERT_TRUE(wave.StartRecording(c.seconds)) << c.seconds;
        EXPECT_EQ(script.inputLength, c.length) << c.seconds;
    }
}

TEST_F(Capture, UnusableDurationsTouchNoDevice) {
    for (double seconds : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 40000.0}) {
        wave.ClearError();
        EXPECT_FALSE(wave.StartRecording(seconds)) << seconds;
        EXPECT_EQ(wave.GetErrorText(), "Unspecified error.") << seconds;
    }
    EXPECT_TRUE(script.calls.empty());
    EXPECT_FALSE(wave.IsRecording());
}

TEST_F(Capture, StopKeepsWhatWasCapturedSoFar) {
    ASSERT_TRUE(wave.StartRecording(1.0));
    script.Capture({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80});
    ASSERT_TRUE(wave.StopRecording());
    EXPECT_EQ(wave.GetSampleCount(), 3);
    std::int32_t samples[3] = {};
    EXPECT_EQ(wave.GetSamples(samples, 3), 3);
    EXPECT_EQ(samples[0], 1);
    EXPECT_EQ(samples[1], -1);
    EXPECT_EQ(samples[2], -32768);
    EXPECT_FALSE(wave.IsRecording());
    EXPECT_EQ(script.openInputs, 0);
    EXPECT_EQ(script.Count("in.Reset"), 2) << "stop and close each reset the device";
    EXPECT_EQ(script.Count("in.Unprepare"), 1);
    EXPECT_EQ(script.Count("in.Close"), 1);
}

TEST_F(Capture, StopAtOnceKeepsNothingAndStopWithoutCaptureChangesNothing) {
    ASSERT_TRUE(wave.StartRecording(1.0));
    ASSERT_TRUE(wave.StopRecording());
    EXPECT_EQ(wave.GetSampleCount(), 0);

    const std::int32_t kept[] = {5, 6};
    wave.SetSamples(kept, 2);
    script.calls.clear();
    EXPECT_TRUE(wave.StopRecording());
    EXPECT_EQ(wave.GetSampleCount(), 2);
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(Capture, FullBufferIsEndedByThePoll) {
    ASSERT_TRUE(wave.StartRecording(0.001));  // 64 bytes
    script.Capture(std::vector<std::uint8_t>(63, 1));
    EXPECT_TRUE(wave.IsRecording());
    script.Capture(std::vector<std::uint8_t>(10, 2));  // the device overshoots
    EXPECT_FALSE(wave.IsRecording());
    EXPECT_EQ(wave.GetBufferSize(), 64) << "a late position keeps exactly the buffer length";
    EXPECT_EQ(wave.GetBuffer()[63], 2);
    EXPECT_EQ(script.openInputs, 0);
}

// A device counts whole frames: a buffer with a partial last frame is full at the last whole one.
TEST_F(Capture, OddLengthIsFullAtItsLastWholeFrame) {
    struct Case {
        std::uint16_t channels;
        std::uint16_t bits;
        double seconds;
        std::uint32_t length;
        std::uint32_t end;
    };
    for (const Case& c :
         {Case{1, 16, 1.0 / 3.0, 21333, 21332}, Case{2, 16, 1.0 / 3.0, 42666, 42664},
          Case{1, 8, 1.0 / 3.0, 10666, 10666}}) {
        ASSERT_TRUE(wave.SetFormat(c.channels, 32000, c.bits));
        ASSERT_TRUE(wave.StartRecording(c.seconds));
        ASSERT_EQ(script.inputLength, c.length) << c.channels << "x" << c.bits;
        script.inputPosition = c.end - 1;
        EXPECT_TRUE(wave.IsRecording()) << c.channels << "x" << c.bits;
        script.inputPosition = c.end;
        EXPECT_FALSE(wave.IsRecording()) << c.channels << "x" << c.bits;
        EXPECT_EQ(wave.GetBufferSize(), static_cast<int>(c.end)) << c.channels << "x" << c.bits;
        EXPECT_EQ(script.openInputs, 0);
    }
}

TEST_F(Capture, StartAfterAFullBufferKeepsTheOldCaptureThenStartsAgain) {
    ASSERT_TRUE(wave.StartRecording(0.001));
    script.Capture(std::vector<std::uint8_t>(64, 3));
    ASSERT_TRUE(wave.StartRecording(0.5));
    EXPECT_EQ(wave.GetBufferSize(), 64);
    EXPECT_TRUE(wave.IsRecording());
    EXPECT_EQ(script.inputLength, 32000u);
}

TEST_F(Capture, StartWhileCapturingIsRefused) {
    ASSERT_TRUE(wave.StartRecording(1.0));
    script.Capture({1, 2});
    EXPECT_FALSE(wave.StartRecording(1.0));
    EXPECT_EQ(wave.GetErrorText(), "Device required in use.");
    EXPECT_TRUE(wave.IsRecording());
    EXPECT_EQ(script.Count("in.Open"), 1);
}

TEST_F(Capture, UnreadablePositionKeepsTheCaptureRunning) {
    ASSERT_TRUE(wave.StartRecording(1.0));
    script.faults.FailEvery("in.GetPosition", 11);
    EXPECT_TRUE(wave.IsRecording());
    EXPECT_EQ(wave.GetErrorText(), "input error 11");
    EXPECT_FALSE(wave.StopRecording());
    EXPECT_FALSE(wave.StartRecording(1.0));
    EXPECT_FALSE(wave.Reset());
    EXPECT_TRUE(wave.IsRecording());

    script.faults.Clear();
    script.inputInBytes = false;
    wave.ClearError();
    EXPECT_TRUE(wave.IsRecording());
    EXPECT_EQ(wave.GetErrorText(), "MMTIME required time format not supported.");
    script.inputInBytes = true;
    EXPECT_TRUE(wave.StopRecording());
}

TEST_F(Capture, DeviceFailuresAtEachStartStep) {
    struct Case {
        const char* step;
        bool inputStaysOpen;
    };
    for (const Case& c : {Case{"in.Open", false}, Case{"in.Prepare", true},
                          Case{"in.AddBuffer", true}, Case{"in.Start", true}}) {
        ASSERT_TRUE(wave.Reset());
        script.faults.Clear();
        script.faults.FailEvery(c.step, 4);
        EXPECT_FALSE(wave.StartRecording(1.0)) << c.step;
        EXPECT_EQ(wave.GetErrorText(), "input error 4") << c.step;
        EXPECT_FALSE(wave.IsRecording()) << c.step;
        EXPECT_EQ(script.openInputs, c.inputStaysOpen ? 1 : 0) << c.step;
    }
    // The device left open is used again by the next start, and closed by Reset.
    script.faults.Clear();
    script.calls.clear();
    ASSERT_TRUE(wave.StartRecording(1.0));
    EXPECT_EQ(script.calls, (Calls{"in.Prepare", "in.AddBuffer", "in.Start"}));
    ASSERT_TRUE(wave.Reset());
    EXPECT_EQ(script.openInputs, 0);
}

TEST_F(Capture, FailingStopStepsStillKeepTheSamples) {
    for (const char* step : {"in.Reset", "in.Unprepare", "in.Close"}) {
        ASSERT_TRUE(wave.Reset()) << step;
        ASSERT_TRUE(wave.StartRecording(1.0));
        script.Capture({1, 0, 2, 0});
        script.faults.Clear();
        script.faults.FailEvery(step, 6);
        EXPECT_FALSE(wave.StopRecording()) << step;
        EXPECT_EQ(wave.GetErrorText(), "input error 6") << step;
        EXPECT_FALSE(wave.IsRecording()) << step;
        EXPECT_EQ(wave.GetSampleCount(), 2) << step;
        EXPECT_EQ(script.openInputs, 1) << step;
        script.faults.Clear();
    }
    ASSERT_TRUE(wave.Reset());
    EXPECT_EQ(script.openInputs, 0);
}

TEST_F(Capture, GetSamplesByWidth) {
    std::int32_t out[4] = {-7, -7, -7, -7};
    const std::uint8_t bytes[] = {0x00, 0x80, 0xFF, 0x7F};
    wave.SetBytes(bytes, 4);
    EXPECT_EQ(wave.GetSamples(out, 10), 2) << "a count above the sample count is cut";
    EXPECT_EQ(out[0], -32768);
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[2], -7);

    ASSERT_TRUE(wave.SetFormat(1, 8000, 8));
    wave.SetBytes(bytes, 4);
    EXPECT_EQ(wave.GetSamples(out, 4), 4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 128);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 127);

    ASSERT_TRUE(wave.SetFormat(1, 8000, 24));
    wave.SetBytes(bytes, 3);
    EXPECT_EQ(wave.GetSamples(out, 4), 0);
    EXPECT_EQ(wave.GetSamples(out, -3), 0);
}

}  // namespace
}  // namespace tavrel
