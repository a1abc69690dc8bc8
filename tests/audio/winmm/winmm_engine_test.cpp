// The engine on the platform's own devices: what a user of WaveAudio sees on Windows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "real_time.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using testing::ToneSample;

// Drives two kinds of WaveAudio run: one where no device can be opened, and several against a
// running sound server that are skipped without one. The helpers build a tone, copy a recording
// out, measure its loudness and collect the platform's error texts for comparison. Captures and
// playbacks run while the test goes on, so tests wait with Eventually until IsRecording or
// IsPlaying turns false, and only then read counts or the final error text.
std::vector<std::int32_t> ToneSamples(int count) {
    std::vector<std::int32_t> samples(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = ToneSample(i);
    }
    return samples;
}

// Sizes the vector from GetSampleCount before copying, so call it once recording has ended and the
// count no longer grows.
std::vector<std::int32_t> Samples(WaveAudio& audio) {
    std::vector<std::int32_t> samples(static_cast<std::size_t>(audio.GetSampleCount()));
    audio.GetSamples(samples.data(), static_cast<int>(samples.size()));
    return samples;
}

// Largest absolute value, so a negative swing counts as much as a positive one. No samples give 0,
// which fails a loudness check just as silence does.
std::int32_t Peak(const std::vector<std::int32_t>& samples) {
    std::int32_t peak = 0;
    for (std::int32_t value : samples) {
        peak = std::max(peak, std::abs(value));
    }
    return peak;
}

// Takes the text function as a parameter because wave input and wave output each have their own.
// Two codes are asked for, since a missing device may be reported as a bad device id or as a
// missing driver.
template <typename GetText>
std::vector<std::string> NoDeviceTexts(GetText getText) {
    std::vector<std::string> texts;
    for (UINT code : {UINT{MMSYSERR_BADDEVICEID}, UINT{MMSYSERR_NODRIVER}}) {
        // Zeroed so that the buffer is a valid empty string even if getText writes nothing.
        char text[512] = {};
        getText(code, text, sizeof(text));
        texts.emplace_back(text);
    }
    return texts;
}

bool OneOf(const std::string& text, const std::vector<std::string>& texts) {
    for (const std::string& candidate : texts) {
        if (text == candidate) {
            return true;
        }
    }
    return false;
}

TEST(NoSoundServer, EngineFailsWithThePlatformsText) {
    WaveAudio audio(1, 32000, 16);

    EXPECT_FALSE(audio.StartRecording(30.0));
    EXPECT_TRUE(OneOf(audio.GetErrorText(), NoDeviceTexts(waveInGetErrorTextA)))
        << audio.GetErrorText();
    // A failed start must not leave the engine in the recording state.
    EXPECT_FALSE(audio.IsRecording());

    // With 3200 samples loaded, the failure of Play cannot be put down to an empty buffer.
    const std::vector<std::int32_t> tone = ToneSamples(3200);
    audio.SetSamples(tone.data(), static_cast<int>(tone.size()));
    EXPECT_FALSE(audio.Play());
    // The text must now come from the output side, replacing the one left by the failed recording.
    EXPECT_TRUE(OneOf(audio.GetErrorText(), NoDeviceTexts(waveOutGetErrorTextA)))
        << audio.GetErrorText();
    EXPECT_FALSE(audio.IsPlaying());
    // Reset has to succeed even though neither call opened a device.
    EXPECT_TRUE(audio.Reset());
}

class EngineOnSoundServer : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only the variable's presence is tested. A skip raised in SetUp also keeps the test body
        // from running.
        if (std::getenv("PULSE_SERVER") == nullptr) {
            GTEST_SKIP() << "no sound server: start tools/sound-server and set its environment";
        }
    }
};

TEST_F(EngineOnSoundServer, RecordsWhatAnotherEnginePlays) {
    WaveAudio player(1, 32000, 16);
    WaveAudio recorder(1, 32000, 16);
    // One second of tone at 32000 samples a second, twice the length of the recording, so sound is
    // still playing while the recorder listens.
    const std::vector<std::int32_t> tone = ToneSamples(32000);
    player.SetSamples(tone.data(), static_cast<int>(tone.size()));

    // Playback starts first; the other way round, the capture could begin with silence.
    ASSERT_TRUE(player.Play()) << player.GetErrorText();
    ASSERT_TRUE(recorder.StartRecording(0.5)) << recorder.GetErrorText();
    EXPECT_TRUE(Eventually([&] { return !recorder.IsRecording(); }));
    // 0.5 s at 32000 samples a second is 16000 samples.
    EXPECT_EQ(recorder.GetSampleCount(), 16000) << "a full buffer is kept whole";
    // The threshold tells the tone from silence without demanding exact samples back from the
    // sound server.
    EXPECT_GT(Peak(Samples(recorder)), 4000);

    EXPECT_TRUE(Eventually([&] { return !player.IsPlaying(); }));
    EXPECT_EQ(player.GetErrorText(), "");
    EXPECT_EQ(recorder.GetErrorText(), "");
}

TEST_F(EngineOnSoundServer, StopKeepsWhatWasCapturedSoFar) {
    WaveAudio recorder(1, 32000, 16);
    // Thirty seconds is far longer than the test runs, so the recording can only end through
    // StopRecording.
    ASSERT_TRUE(recorder.StartRecording(30.0)) << recorder.GetErrorText();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(recorder.IsRecording());

    EXPECT_TRUE(recorder.StopRecording()) << recorder.GetErrorText();
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_GT(recorder.GetSampleCount(), 0);
    // Below the 960000 samples of a full buffer, which shows that the unrecorded rest is not
    // counted.
    EXPECT_LT(recorder.GetSampleCount(), 30 * 32000);
    // A mono 16-bit frame is 2 bytes, so an odd size would mean a split sample.
    EXPECT_EQ(recorder.GetBufferSize() % 2, 0) << "the device counts whole frames";
}

TEST_F(EngineOnSoundServer, PauseAndResumeAPlayback) {
    WaveAudio player(1, 32000, 16);
    // 8000 samples last 250 ms, which the 400 ms pause below must exceed for the check after it to
    // mean anything.
    const std::vector<std::int32_t> tone = ToneSamples(8000);
    player.SetSamples(tone.data(), static_cast<int>(tone.size()));
    ASSERT_TRUE(player.Play()) << player.GetErrorText();

    EXPECT_TRUE(player.Pause());
    EXPECT_TRUE(player.IsPaused());
    EXPECT_FALSE(player.Play()) << "a paused playback still holds the device";
    EXPECT_EQ(player.GetErrorText(), "Device required in use.");
    std::this_thread::sleep_for(400ms);  // longer than the whole sound
    EXPECT_TRUE(player.IsPlaying()) << "a paused playback never ends by itself";

    EXPECT_TRUE(player.Resume());
    // Ending now proves that Resume really restarted the device, since the paused sound did not
    // finish.
    EXPECT_TRUE(Eventually([&] { return !player.IsPlaying(); }));
    EXPECT_FALSE(player.IsPaused());
}

// The device's position stops at the last whole frame: a transfer with a partial last frame
// still ends by polling.
TEST_F(EngineOnSoundServer, CaptureWithAPartialLastFrameEndsByPolling) {
    struct Case {
        std::uint16_t channels;
        int wholeFrameBytes;
    };
    // A third of a second of mono is 64000 / 3, about 21333.3 bytes, and the last whole 2-byte
    // frame ends at 21332. Stereo gives about 42666.7 bytes, and with 4-byte frames 42664. Both
    // are 10666 frames.
    for (const Case& c : {Case{1, 21332}, Case{2, 42664}}) {
        WaveAudio recorder(c.channels, 32000, 16);
        ASSERT_TRUE(recorder.StartRecording(1.0 / 3.0)) << recorder.GetErrorText();
        EXPECT_TRUE(Eventually([&] { return !recorder.IsRecording(); }))
            << c.channels << " channels";
        EXPECT_EQ(recorder.GetBufferSize(), c.wholeFrameBytes) << c.channels << " channels";
        EXPECT_EQ(recorder.GetErrorText(), "");
    }
}

TEST_F(EngineOnSoundServer, PlaybackWithAPartialLastFrameEndsByPolling) {
    struct Case {
        std::uint16_t channels;
        int length;
    };
    // Mono 6401 bytes are 3200 frames and 1 byte over; stereo 6402 bytes are 1600 frames and 2
    // bytes over, half a frame.
    for (const Case& c : {Case{1, 6401}, Case{2, 6402}}) {
        WaveAudio player(c.channels, 32000, 16);
        const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.length), 0x10);
        // SetBytes takes a raw length, which lets the test set one that is no multiple of the
        // frame size.
        player.SetBytes(bytes.data(), c.length);
        ASSERT_TRUE(player.Play()) << player.GetErrorText();
        EXPECT_TRUE(Eventually([&] { return !player.IsPlaying(); }))
            << c.channels << " channels, " << c.length << " bytes";
        EXPECT_EQ(player.GetErrorText(), "");
    }
}

// Wine refuses to write a header of no bytes; Windows may accept it. Either way the engine
// ends up consistent and Reset closes what is open.
TEST_F(EngineOnSoundServer, EmptyPlayback) {
    WaveAudio player(1, 32000, 16);
    // No samples were set, so the buffer is empty.
    if (player.Play()) {
        EXPECT_FALSE(player.IsPlaying()) << "position 0 is the end of no bytes";
    } else {
        char text[512] = {};
        // The expected text is fetched from the platform instead of being written out, as its
        // wording can differ between systems.
        waveOutGetErrorTextA(WAVERR_UNPREPARED, text, sizeof(text));
        EXPECT_EQ(player.GetErrorText(), text);
        EXPECT_FALSE(player.IsPlaying());
    }
    EXPECT_TRUE(player.Reset()) << player.GetErrorText();
}

}  // namespace
}  // namespace tavrel
