#include <gtest/gtest.h>

#include <vector>

#include "faulty_devices.h"
#include "scripted_device.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

using Calls = std::vector<std::string>;

class Playback : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::int32_t samples[] = {100, -100, 200, -200};
        wave.SetSamples(samples, 4);
    }
    testing::ScopedScriptedDevices devices;
    testing::DeviceScript& script = devices.script();
    WaveAudio wave{1, 32000, 16};
};

TEST_F(Playback, PlayHandsACopyToTheDevice) {
    ASSERT_TRUE(wave.Play());
    EXPECT_EQ(script.calls, (Calls{"out.Open", "out.Prepare", "out.Write"}));
    ASSERT_EQ(script.outputLength, 8u);
    EXPECT_NE(script.outputBuffer, wave.GetBuffer());
    EXPECT_EQ(script.outputBuffer[0], 100);
    EXPECT_TRUE(wave.IsPlaying());
    EXPECT_FALSE(wave.IsPaused());

    // Replacing the sample buffer does not disturb the copy being played.
    const std::int32_t other[] = {1};
    wave.SetSamples(other, 1);
    EXPECT_EQ(script.outputBuffer[0], 100);
}

TEST_F(Playback, EndIsFoundByThePoll) {
    ASSERT_TRUE(wave.Play());
    script.outputPosition = 7;
    EXPECT_TRUE(wave.IsPlaying());
    script.outputPosition = 8;
    EXPECT_FALSE(wave.IsPlaying());
    EXPECT_EQ(script.openOutputs, 0);
    EXPECT_EQ(script.Count("out.Reset"), 1);
    EXPECT_EQ(script.Count("out.Unprepare"), 1);
    EXPECT_EQ(script.Count("out.Close"), 1);
}

// A device counts whole frames: the end of a buffer with a partial last frame is its last
// whole frame.
TEST_F(Playback, OddLengthEndsAtItsLastWholeFrame) {
    struct Case {
        std::uint16_t channels;
        std::uint16_t bits;
        int length;
        std::uint32_t end;
    };
    for (const Case& c : {Case{1, 16, 6401, 6400}, Case{2, 16, 6402, 6400}, Case{1, 8, 6401, 6401},
                          Case{1, 4, 3, 3}, Case{1, 16, 1, 0}}) {
        ASSERT_TRUE(wave.SetFormat(c.channels, 32000, c.bits));
        const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.length), 1);
        wave.SetBytes(bytes.data(), c.length);
        ASSERT_TRUE(wave.Play());
        if (c.end > 0) {
            script.outputPosition = c.end - 1;
            EXPECT_TRUE(wave.IsPlaying()) << c.channels << "x" << c.bits << " " << c.length;
        }
        script.outputPosition = c.end;
        EXPECT_FALSE(wave.IsPlaying()) << c.channels << "x" << c.bits << " " << c.length;
        EXPECT_EQ(script.openOutputs, 0);
    }
}

TEST_F(Playback, EmptyBufferEndsAtTheFirstPoll) {
    wave.SetSamples(nullptr, 0);
    ASSERT_TRUE(wave.Play());
    EXPECT_EQ(script.outputLength, 0u);
    EXPECT_FALSE(wave.IsPlaying());
}

TEST_F(Playback, PauseAndResumeCallTheDeviceOnlyWhenNeeded) {
    ASSERT_TRUE(wave.Play());
    EXPECT_TRUE(wave.Resume()) << "not paused: nothing to do";
    EXPECT_EQ(script.Count("out.Restart"), 0);
    EXPECT_TRUE(wave.Pause());
    EXPECT_TRUE(wave.Pause());
    EXPECT_EQ(script.Count("out.Pause"), 1);
    EXPECT_TRUE(wave.IsPaused());
    EXPECT_TRUE(wave.IsPlaying()) << "a paused playback still plays";
    EXPECT_FALSE(wave.Play());
    EXPECT_EQ(wave.GetErrorText(), "Device required in use.");
    EXPECT_TRUE(wave.Resume());
    EXPECT_EQ(script.Count("out.Restart"), 1);
    EXPECT_FALSE(wave.IsPaused());
}

TEST_F(Playback, PlayWhilePlayingIsRefused) {
    ASSERT_TRUE(wave.Play());
    EXPECT_FALSE(wave.Play());
    EXPECT_EQ(wave.GetErrorText(), "Device required in use.");
    EXPECT_EQ(script.Count("out.Open"), 1);
    EXPECT_EQ(script.Count("out.Write"), 1);
}

TEST_F(Playback, StopPlayingEndsAndClosesAndIsIdempotent) {
    EXPECT_TRUE(wave.StopPlaying());
    EXPECT_TRUE(script.calls.empty());
    ASSERT_TRUE(wave.Play());
    ASSERT_TRUE(wave.Pause());
    EXPECT_TRUE(wave.StopPlaying());
    EXPECT_FALSE(wave.IsPlaying());
    EXPECT_FALSE(wave.IsPaused());
    EXPECT_EQ(script.openOutputs, 0);
}

TEST_F(Playback, DeviceFailuresAtEachStep) {
    struct Case {
        const char* step;
        bool outputStaysOpen;
    };
    for (const Case& c :
         {Case{"out.Open", false}, Case{"out.Prepare", true}, Case{"out.Write", true}}) {
        ASSERT_TRUE(wave.Reset());
        script.faults.Clear();
        script.faults.FailEvery(c.step, 3);
        EXPECT_FALSE(wave.Play()) << c.step;
        EXPECT_EQ(wave.GetErrorText(), "output error 3") << c.step;
        EXPECT_FALSE(wave.IsPlaying()) << c.step;
        EXPECT_EQ(script.openOutputs, c.outputStaysOpen ? 1 : 0) << c.step;
    }
    script.faults.Clear();
    script.calls.clear();
    ASSERT_TRUE(wave.Play());
    EXPECT_EQ(script.calls, (Calls{"out.Restart", "out.Prepare", "out.Write"}))
        << "the open device is reused, restarted in case it was paused";

    script.faults.Clear();
    script.faults.FailEvery("out.Pause", 5);
    EXPECT_FALSE(wave.Pause());
    EXPECT_FALSE(wave.IsPaused());
    script.faults.Clear();
    ASSERT_TRUE(wave.Pause());
    script.faults.Clear();
    script.faults.FailEvery("out.Restart", 5);
    EXPECT_FALSE(wave.Resume());
    EXPECT_TRUE(wave.IsPaused());
}

TEST_F(Playback, FailingStopIsRetriedByLaterPolls) {
    ASSERT_TRUE(wave.Play());
    script.faults.Clear();
    script.faults.FailEvery("out.Unprepare", 8);
    EXPECT_FALSE(wave.StopPlaying());
    EXPECT_TRUE(wave.IsPlaying());
    script.outputPosition = 8;
    EXPECT_TRUE(wave.IsPlaying()) << "the poll's stop fails again";
    EXPECT_EQ(wave.GetErrorText(), "output error 8");
    script.faults.Clear();
    script.faults.FailEvery("out.Close", 2);
    EXPECT_FALSE(wave.IsPlaying()) << "stopped, though the close failed";
    EXPECT_EQ(script.openOutputs, 1);
    script.faults.Clear();
    ASSERT_TRUE(wave.Reset());
    EXPECT_EQ(script.openOutputs, 0);
}

TEST_F(Playback, UnreadablePositionKeepsPlaying) {
    ASSERT_TRUE(wave.Play());
    script.faults.Clear();
    script.faults.FailEvery("out.GetPosition", 12);
    EXPECT_TRUE(wave.IsPlaying());
    EXPECT_EQ(wave.GetErrorText(), "output error 12");
    EXPECT_FALSE(wave.Play());
    script.faults.Clear();
    script.outputInBytes = false;
    EXPECT_TRUE(wave.IsPlaying());
    EXPECT_EQ(wave.GetErrorText(), "MMTIME required time format not supported.");
}

// Pause needs a device; Resume asks the pause flag first, and with no pause there is nothing
// to do, device or not.
TEST_F(Playback, PauseWithoutAnOpenDeviceFailsResumeWithoutAPauseSucceeds) {
    EXPECT_TRUE(wave.Resume());
    EXPECT_EQ(wave.GetErrorText(), "");
    EXPECT_FALSE(wave.Pause());
    EXPECT_FALSE(wave.IsPaused());
    EXPECT_EQ(wave.GetErrorText(), "Unspecified error.");
    EXPECT_TRUE(wave.Resume());
    EXPECT_TRUE(script.calls.empty());
}

// The output left open without a playback (a Play whose write failed, a stop whose close
// failed) can be paused; closing it ends the pause, and a later Play does not stay paused.
TEST_F(Playback, PauseOfAnOutputLeftOpen) {
    struct Case {
        const char* name;
        void (*leaveOpen)(WaveAudio&, testing::DeviceScript&);
    };
    const Case cases[] = {
        {"write failed",
         [](WaveAudio& w, testing::DeviceScript& s) {
             s.faults.Clear();
             s.faults.FailEvery("out.Write", 7);
             EXPECT_FALSE(w.Play());
         }},
        {"close failed",
         [](WaveAudio& w, testing::DeviceScript& s) {
             ASSERT_TRUE(w.Play());
             s.faults.Clear();
             s.faults.FailEvery("out.Close", 7);
             EXPECT_FALSE(w.StopPlaying());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.leaveOpen(wave, script);
        script.faults.Clear();
        ASSERT_EQ(script.openOutputs, 1);
        ASSERT_TRUE(wave.Pause());
        ASSERT_TRUE(script.outputPaused);
        ASSERT_TRUE(wave.Reset());
        EXPECT_FALSE(wave.IsPaused()) << "closed: nothing is paused";
        script.calls.clear();
        EXPECT_TRUE(wave.Resume()) << "no pause to end";
        EXPECT_TRUE(script.calls.empty()) << "no device to ask";

        const std::int32_t samples[] = {1, 2, 3};
        wave.SetSamples(samples, 3);
        c.leaveOpen(wave, script);
        script.faults.Clear();
        ASSERT_TRUE(wave.Pause());
        ASSERT_TRUE(wave.Play());
        EXPECT_FALSE(script.outputPaused) << "the new playback would never end";
        EXPECT_FALSE(wave.IsPaused());
        script.outputPosition = 6;
        EXPECT_FALSE(wave.IsPlaying());
        ASSERT_TRUE(wave.Reset());
    }
}

TEST_F(Playback, FailingRestartOfAnOutputLeftOpenFailsThePlay) {
    script.faults.Clear();
    script.faults.FailEvery("out.Write", 7);
    ASSERT_FALSE(wave.Play());
    ASSERT_TRUE(wave.Pause());
    script.faults.Clear();
    script.faults.FailEvery("out.Restart", 9);
    EXPECT_FALSE(wave.Play());
    EXPECT_EQ(wave.GetErrorText(), "output error 9");
    EXPECT_FALSE(wave.IsPlaying());
    EXPECT_TRUE(wave.IsPaused()) << "the device is still paused";
    EXPECT_EQ(script.Count("out.Prepare"), 1) << "nothing handed over to a paused device";
    script.faults.Clear();
    ASSERT_TRUE(wave.Reset());
    EXPECT_FALSE(wave.IsPaused());
}

// The n-th call of a step fails (a forwarding wrapper around the scripted devices): that play
// reports the device's error; the plays before and after it are unharmed, and once the last
// has ended no device is left open.
TEST(PlaybackFaults, TheFailingPlayLeavesNothingOpenAndTheNextOneWorks) {
    for (const char* step : {"out.Open", "out.Prepare", "out.Write"}) {
        SCOPED_TRACE(step);
        auto script = std::make_shared<testing::DeviceScript>();
        const auto plan = std::make_shared<testing::FaultPlan>(step, 2);
        const auto devices = std::make_shared<testing::FaultyDeviceFactory>(
            std::make_shared<testing::ScriptedDeviceFactory>(script), plan, 7);
        WaveAudio wave{1, 32000, 16, devices};
        const std::int32_t samples[] = {100, -100};
        wave.SetSamples(samples, 2);
        for (const bool played : {true, false, true}) {
            EXPECT_EQ(wave.Play(), played);
            if (played) {
                script->outputPosition = 4;
                EXPECT_FALSE(wave.IsPlaying()) << "ended";
            } else {
                EXPECT_NE(wave.GetErrorText().find("output error 7"), std::string::npos)
                    << wave.GetErrorText();
            }
        }
        EXPECT_EQ(script->openOutputs, 0);
        EXPECT_EQ(script->outputBuffer, nullptr) << "no buffer left with the device";
        EXPECT_EQ(plan->Failed(), 1);
    }
}

}  // namespace
}  // namespace tavrel
