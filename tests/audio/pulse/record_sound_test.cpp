// The recording component on a real, private sound server: what it records is what the
// server's inputs carry, what it plays comes back on the sink's monitor, and a server that
// goes away loses nothing that was already captured.
#include <gtest/gtest.h>

#include <memory>

#include "bstr_holder.h"
#include "pulse_test_support.h"
#include "record.h"
#include "uncounted_object.h"

namespace tavrel::pulse_test {
namespace {

using testing::Bstr;

// The samples of a stored clip as 16-bit little-endian bytes, for the analysis helpers.
std::vector<std::uint8_t> ClipBytes(const Clip& clip) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(clip.count) * 2);
    for (std::int32_t i = 0; i < clip.count; ++i) {
        const auto bits = static_cast<std::uint16_t>(clip.samples[static_cast<std::size_t>(i)]);
        bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
    }
    return bytes;
}

// A byte offset rounded down to a whole 16-bit sample.
std::size_t SampleAligned(std::size_t offset) {
    // An odd offset would pair the high byte of one sample with the low byte of the next; 7
    // becomes 6.
    return offset & ~std::size_t{1};
}

// ADD_FAILURE marks the test failed without ending it, so a missing key yields an empty clip to
// carry on with; it is static so that the reference stays valid.
const Clip& Recorded(CRecord& record, const std::string& key) {
    const Clip* clip = record.FindClip(key);
    if (clip == nullptr) {
        static const Clip none;
        ADD_FAILURE() << "no clip " << key;
        return none;
    }
    return *clip;
}

// Records `seconds` of the server's tone input under `key`.
void RecordTone(CRecord& record, const std::string& key, double seconds) {
    // The override is set before recording starts and ends with this function, so a recorder
    // created later in the test gets the default source again. The key is widened char by char,
    // which suits ASCII keys.
    ScopedEnv source("PULSE_SOURCE", std::string("tonemic"));
    record.StartRecord(Bstr(std::u16string(key.begin(), key.end())));
    Sleep(Seconds(seconds));
    record.StopRecord();
}

class RecordSound : public ::testing::Test {};

TEST_F(RecordSound, RecordsTheToneInput) {
    testing::UncountedObject<CRecord> record;
    RecordTone(record, "tone", 1.0);
    const Clip& clip = Recorded(record, "tone");
    // The tolerance is 0.2 s of samples, 25600 to 38400, since the length comes from a wall-clock
    // sleep and the stream takes time to start.
    EXPECT_NEAR(clip.count, 32000, 6400) << record.Engine().GetErrorText();
    const auto bytes = ClipBytes(clip);
    // Skip the stream's first moments, then look at the tone.
    const Analysis a = Analyse(bytes.data(), SampleAligned(bytes.size() / 4), bytes.size());
    EXPECT_NEAR(a.hz, kServerToneHz, kServerToneHz * 0.05);
    EXPECT_NEAR(a.level, kServerToneRms, kServerToneRms * 0.25);
}

TEST_F(RecordSound, PlayedClipComesBackOnTheMonitorAndEndsAfterItsSound) {
    testing::UncountedObject<CRecord> player;
    RecordTone(player, "tone", 0.6);
    const double clipSeconds = Recorded(player, "tone").count / double{kRate};
    ASSERT_GT(clipSeconds, 0.4);

    testing::UncountedObject<CRecord> listener;  // records the sink's monitor, the default source
    listener.StartRecord(Bstr(u"heard"));
    // Lets the listener's stream get going first, or the start of the playback could be missing
    // from the capture.
    Sleep(Seconds(0.2));
    const auto start = Clock::now();
    player.PlayRecord(Bstr(u"tone"));
    ASSERT_TRUE(player.Engine().IsPlaying()) << player.Engine().GetErrorText();
    ASSERT_TRUE(PollUntil([&] { return !player.Engine().IsPlaying(); }, Seconds(10)));
    const double played = Seconds(Clock::now() - start).count();
    EXPECT_GE(played, clipSeconds - 0.05) << "the playback ended before its sound was heard";
    EXPECT_LT(played, clipSeconds + 1.0);
    Sleep(Seconds(0.3));
    listener.StopRecord();

    const auto heard = ClipBytes(Recorded(listener, "heard"));
    const auto [first, last] = LoudSpan(heard.data(), heard.size(), 2000);
    ASSERT_LT(first, last) << "nothing came back on the monitor";
    // Bytes to samples to seconds: a span of 38400 bytes is 19200 samples, or 0.6 s.
    EXPECT_NEAR(static_cast<double>(last - first) / 2.0 / kRate, clipSeconds, 0.15);
    // A quarter is cut from each end to keep the edges out of the measure. Both offsets stay even,
    // because LoudSpan returns even ones.
    const std::size_t quarter = SampleAligned((last - first) / 4);
    const Analysis a = Analyse(heard.data(), first + quarter, last - quarter);
    EXPECT_NEAR(a.hz, kServerToneHz, kServerToneHz * 0.05);
}

TEST_F(RecordSound, PauseHoldsThePositionAndResumeContinues) {
    testing::UncountedObject<CRecord> record;
    RecordTone(record, "tone", 0.8);
    const double clipSeconds = Recorded(record, "tone").count / double{kRate};
    const auto start = Clock::now();
    record.PlayRecord(Bstr(u"tone"));
    Sleep(Seconds(0.2));
    record.PausePlay();
    ASSERT_TRUE(record.Engine().IsPaused());
    // Longer than the whole clip, so a playback that ignored the pause would be over by the next
    // check.
    Sleep(Seconds(clipSeconds + 0.3));
    EXPECT_TRUE(record.Engine().IsPlaying()) << "a paused clip does not run to its end";
    record.ResumePlay();
    ASSERT_TRUE(PollUntil([&] { return !record.Engine().IsPlaying(); }, Seconds(10)));
    const double elapsed = Seconds(Clock::now() - start).count();
    // 0.2 s before the pause, clipSeconds + 0.3 paused and clipSeconds - 0.2 after it add up to 2
    // * clipSeconds + 0.3; the bound allows 0.1 less. For a clip of 0.8 s that is 1.9 s against
    // 1.8 s.
    EXPECT_GE(elapsed, 2 * clipSeconds + 0.2) << "the resumed playback skipped sound";
}

TEST_F(RecordSound, NoServerReachable) {
    ScopedEnv server("PULSE_SERVER", std::string("unix:/nonexistent/tavrel/pulse.sock"));
    testing::UncountedObject<CRecord> record;
    // The commands report S_OK even without a server; the failure shows in the engine's error
    // text, and StopRecord still stores a clip, an empty one.
    EXPECT_EQ(record.StartRecord(Bstr(u"A")), S_OK);
    EXPECT_EQ(record.Engine().GetErrorText(), "Connection refused");
    EXPECT_EQ(record.StopRecord(), S_OK);
    ASSERT_NE(record.FindClip("A"), nullptr);
    EXPECT_EQ(record.FindClip("A")->count, 0);
    // Cleared so that the next text can come from PlayRecord alone.
    record.Engine().ClearError();
    EXPECT_EQ(record.PlayRecord(Bstr(u"A")), S_OK);
    EXPECT_EQ(record.Engine().GetErrorText(), "Connection refused");
    EXPECT_EQ(record.PausePlay(), S_OK);
    EXPECT_EQ(record.ResumePlay(), S_OK);
    EXPECT_EQ(record.StopPlay(), S_OK);
}

TEST_F(RecordSound, ServerKilledMidCaptureKeepsWhatWasCaptured) {
    // Declared before the recorder, so that the environment points at this server when the
    // recorder connects, and so that the recorder is destroyed first.
    PrivateServer server(/*toneInput=*/true);
    testing::UncountedObject<CRecord> record;
    record.StartRecord(Bstr(u"A"));
    Sleep(Seconds(0.5));
    server.Kill();
    Sleep(Seconds(0.3));
    record.StopRecord();
    ASSERT_NE(record.FindClip("A"), nullptr);
    EXPECT_GT(record.FindClip("A")->count, 32000 / 4) << "the bytes captured before are kept";
    EXPECT_FALSE(record.Engine().IsRecording());

    ASSERT_TRUE(server.Restart());
    record.StartRecord(Bstr(u"B"));
    Sleep(Seconds(0.3));
    record.StopRecord();
    ASSERT_NE(record.FindClip("B"), nullptr);
    EXPECT_GT(record.FindClip("B")->count, 0) << "recording works again once a server is back";
}

TEST_F(RecordSound, ServerKilledMidPlaybackEndsIt) {
    PrivateServer server(/*toneInput=*/true);
    testing::UncountedObject<CRecord> record;
    record.StartRecord(Bstr(u"A"));
    Sleep(Seconds(1.0));
    record.StopRecord();
    record.PlayRecord(Bstr(u"A"));
    ASSERT_TRUE(record.Engine().IsPlaying());
    server.Kill();
    EXPECT_TRUE(PollUntil([&] { return !record.Engine().IsPlaying(); }, Seconds(5)));
    ASSERT_TRUE(server.Restart());
    // The clip is held by the recorder and not by the server, so it can be played on the new one
    // after a fresh connection.
    record.PlayRecord(Bstr(u"A"));
    EXPECT_TRUE(record.Engine().IsPlaying()) << record.Engine().GetErrorText();
    record.StopPlay();
}

TEST_F(RecordSound, FullCaptureEndsByItselfAfter30Seconds) {
    testing::UncountedObject<CRecord> record;
    ScopedEnv source("PULSE_SOURCE", std::string("tonemic"));
    record.StartRecord(Bstr(u"long"));
    ASSERT_TRUE(record.Engine().IsRecording()) << record.Engine().GetErrorText();
    Sleep(Seconds(30.5));
    ASSERT_TRUE(PollUntil([&] { return !record.Engine().IsRecording(); }, Seconds(5)))
        << "a full capture is ended by the engine's query";
    Sleep(Seconds(0.5));
    record.StopRecord();
    ASSERT_NE(record.FindClip("long"), nullptr);
    // 30 s at 32000 samples a second is 960000. The count is exact because the extra time before
    // StopRecord must add nothing.
    EXPECT_EQ(record.FindClip("long")->count, 960'000);
}

// The engine keeps one connection (its loop thread) from its first command while it lives:
// cycles of commands add no thread and no descriptor, and destroying it ends that thread.
TEST_F(RecordSound, SoakLeavesNothingBehind) {
    const std::size_t fdsBefore = FdCount();
    std::size_t threadsWithRecord = 0;
    {
        testing::UncountedObject<CRecord> record;
        // One warm-up cycle lets the library set up what it keeps for the process.
        record.StartRecord(Bstr(u"warm"));
        Sleep(Seconds(0.1));
        record.StopRecord();
        // The baselines are taken with the connection already up, so the cycles below have to
        // leave both counts unchanged.
        threadsWithRecord = ThreadCount();
        const std::size_t fds = FdCount();
        for (int cycle = 0; cycle < 200; ++cycle) {
            record.StartRecord(Bstr(u"soak"));
            Sleep(Seconds(0.1));
            record.StopRecord();
            record.PlayRecord(Bstr(u"soak"));
            record.StopPlay();
            ASSERT_FALSE(record.Engine().IsPlaying()) << cycle;
        }
        EXPECT_TRUE(ThreadsSettleAt(threadsWithRecord)) << ThreadCount();
        EXPECT_EQ(FdCount(), fds);
        // Recording under the same key again replaces the clip, so 200 cycles leave just `warm`
        // and `soak`.
        EXPECT_EQ(record.Clips().size(), 2u);
        EXPECT_GT(record.FindClip("soak")->count, 0);
    }
    // One less than with the recorder alive: a second thread gone would fail as well.
    EXPECT_TRUE(ThreadsSettleAt(threadsWithRecord - 1)) << "the engine's loop thread ends with it";
    // Allows one descriptor more than at the start, for what the library may keep: with 10 before,
    // 11 passes and 12 fails.
    EXPECT_LT(FdCount(), fdsBefore + 2) << "and its connection";
}

}  // namespace
}  // namespace tavrel::pulse_test
