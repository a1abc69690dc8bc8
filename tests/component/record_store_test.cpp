// The clip store and the recording and playback commands on scripted devices.
#include "record_fixture.h"

namespace tavrel::testing {
namespace {

using Values = std::vector<std::int32_t>;

class RecordStore : public RecordFixture {};

TEST_F(RecordStore, StopRecordWithoutAStartDoesNothing) {
    EXPECT_EQ(record.StopRecord(), S_OK);
    EXPECT_TRUE(record.Clips().empty());
    RecordClip(u"A", {1});
    EXPECT_EQ(record.StopRecord(), S_OK);
    EXPECT_EQ(record.Clips().size(), 1u);
    EXPECT_EQ(record.LastKey(), "A");
}

TEST_F(RecordStore, EmptyOrNullKeyStartsNothing) {
    EXPECT_EQ(record.StartRecord(nullptr), S_OK);
    Start(u"");
    record.StopRecord();
    EXPECT_TRUE(record.Clips().empty());
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(RecordStore, SameKeyReplacesTheSoundInPlace) {
    RecordClip(u"A", {1, 2});
    RecordClip(u"B", {3});
    RecordClip(u"A", {4, 5, 6});
    ASSERT_EQ(record.Clips().size(), 2u);
    EXPECT_EQ(record.Clips()[0]->key, "A");
    EXPECT_EQ(record.Clips()[1]->key, "B");
    EXPECT_EQ(Samples("A"), (Values{4, 5, 6}));
    EXPECT_EQ(record.LastKey(), "A");
}

TEST_F(RecordStore, KeysAreExactBytesCutAtTheFirstNul) {
    RecordClip(u"abc", {1});
    RecordClip(u"ABC", {2});
    RecordClip(std::u16string(u"abc\0def", 7), {3});
    ASSERT_EQ(record.Clips().size(), 2u);
    EXPECT_EQ(Samples("abc"), (Values{3}));
    EXPECT_EQ(Samples("ABC"), (Values{2}));
}

TEST_F(RecordStore, StartWhileRecordingKeepsTheFirstKey) {
    Start(u"A");
    script.Capture({7, 0});
    Start(u"B");
    script.Capture({8, 0});
    record.StopRecord();
    ASSERT_EQ(record.Clips().size(), 1u);
    EXPECT_EQ(Samples("A"), (Values{7, 8}));
}

TEST_F(RecordStore, FullCaptureEndsByItselfWithExactly30Seconds) {
    Start(u"A");
    FillCapture();
    script.Capture(std::vector<std::uint8_t>(5000, 0x22));  // the device overshoots
    record.PlayRecord(Bstr(u"nothing"));                    // a guard's query ends the capture
    EXPECT_EQ(script.openInputs, 0);
    record.StopRecord();
    ASSERT_NE(record.FindClip("A"), nullptr);
    EXPECT_EQ(record.FindClip("A")->count, 960'000);
}

// A clip holds one array of exactly its count, whatever size of capture came before; what the
// store and the engine hold afterwards is that clip and the engine's buffers, nothing more.
TEST_F(RecordStore, AClipHoldsExactlyItsCount) {
    const std::size_t before = memory::BytesHeld();
    for (const std::size_t samples : {960'000u, 600'000u, 480'000u, 3u}) {
        SCOPED_TRACE(samples);
        Start(u"A");
        script.Capture(std::vector<std::uint8_t>(2 * samples, 0x11));
        record.StopRecord();
        const Clip* clip = record.FindClip("A");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->count, static_cast<std::int32_t>(samples));
        EXPECT_EQ(clip->samples.size(), samples);
        // The clip's integers, the engine's capture buffer (30 s) and its sample buffer.
        EXPECT_EQ(memory::BytesHeld() - before, 4 * samples + kFullCapture + 2 * samples);
    }
}

TEST_F(RecordStore, CaptureEndedByItselfIsLostToANewStart) {
    Start(u"A");
    FillCapture();
    Start(u"B");
    script.Capture({1, 0});
    record.StopRecord();
    EXPECT_EQ(record.FindClip("A"), nullptr);
    EXPECT_EQ(Samples("B"), (Values{1}));
}

TEST_F(RecordStore, CaptureThatNeverStartedStoresAnEmptyClip) {
    RecordClip(u"A", {1, 2, 3});
    script.faults.FailEvery("in.Open", 2);
    Start(u"A");
    EXPECT_EQ(record.CurrentKey(), "A");
    record.StopRecord();
    ASSERT_NE(record.FindClip("A"), nullptr);
    EXPECT_EQ(record.FindClip("A")->count, 0);
    EXPECT_EQ(record.Engine().GetErrorText(), "input error 2");

    // An empty clip plays no sound and is over by the next query.
    script.faults.Clear();
    Play(u"A");
    EXPECT_EQ(script.outputLength, 0u);
    record.StopPlay();
    EXPECT_FALSE(record.Engine().IsPlaying());
    EXPECT_EQ(script.openOutputs, 0);
}

TEST_F(RecordStore, PlayWhileCapturedKeepsTheCaptureForItsKey) {
    RecordClip(u"A", {100, 200});
    Start(u"R");
    FillCapture();
    Play(u"A");  // accepted: the guard ends the full capture, key R still waits
    EXPECT_TRUE(record.Engine().IsPlaying());
    script.outputPosition = 4;  // A has been heard to its end
    Play(u"A");                 // and again, replacing the engine's buffer once more
    record.StopRecord();
    ASSERT_NE(record.FindClip("R"), nullptr);
    EXPECT_EQ(record.FindClip("R")->count, 960'000) << "the capture, not the played clip";
    EXPECT_EQ(record.FindClip("R")->samples[0], 0x1111);
    EXPECT_TRUE(record.Engine().IsPlaying()) << "the playback goes on";
    EXPECT_EQ(Samples("A"), (Values{100, 200})) << "playing leaves the clip unchanged";
}

TEST_F(RecordStore, PlaybackCommands) {
    RecordClip(u"A", {1, 2, 3, 4});
    Play(u"A");
    ASSERT_EQ(script.outputLength, 8u);
    EXPECT_EQ(script.outputBuffer[0], 1);
    record.PausePlay();
    record.PausePlay();
    EXPECT_EQ(script.Count("out.Pause"), 1);
    record.ResumePlay();
    record.ResumePlay();
    EXPECT_EQ(script.Count("out.Restart"), 1);
    Play(u"A");
    EXPECT_EQ(script.Count("out.Write"), 1) << "a second play while playing is ignored";
    record.StopPlay();
    EXPECT_EQ(script.openOutputs, 0);
    record.ResumePlay();
    EXPECT_EQ(script.Count("out.Restart"), 1);

    // A playback that reached its end: PausePlay's query ends it, nothing is paused.
    Play(u"A");
    script.outputPosition = 8;
    record.PausePlay();
    EXPECT_FALSE(record.Engine().IsPaused());
    EXPECT_EQ(script.openOutputs, 0);
    EXPECT_EQ(script.Count("out.Pause"), 1);
}

TEST_F(RecordStore, ClipsBeyond16BitsAreFittedWhenPlayed) {
    RecordClip(u"A", {1});
    record.FindClip("A")->samples[0] = 100000;  // not producible by a capture
    Play(u"A");
    EXPECT_EQ(script.outputBuffer[0], 0);
}

TEST(RecordLifetime, DestructionEndsCaptureAndPlayback) {
    ScopedScriptedDevices devices;
    DeviceScript& script = devices.script();

    auto recording = std::make_unique<UncountedObject<CRecord>>();
    recording->StartRecord(Bstr(u"A"));
    script.Capture({1, 0});
    ASSERT_EQ(script.openInputs, 1);
    recording.reset();
    EXPECT_EQ(script.openInputs, 0);

    auto playing = std::make_unique<UncountedObject<CRecord>>();
    playing->StartRecord(Bstr(u"A"));
    script.Capture({1, 0, 2, 0});
    playing->StopRecord();
    playing->PlayRecord(Bstr(u"A"));
    playing->PausePlay();
    ASSERT_EQ(script.openOutputs, 1);
    playing.reset();
    EXPECT_EQ(script.openOutputs, 0);
}

}  // namespace
}  // namespace tavrel::testing
