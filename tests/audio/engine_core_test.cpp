#include <gtest/gtest.h>

#include "scripted_device.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

class EngineCore : public ::testing::Test {
  protected:
    testing::ScopedScriptedDevices devices;
};

TEST_F(EngineCore, NewEngineIsIdleAndEmpty) {
    WaveAudio wave(1, 32000, 16);
    EXPECT_FALSE(wave.IsRecording());
    EXPECT_FALSE(wave.IsPlaying());
    EXPECT_FALSE(wave.IsPaused());
    EXPECT_EQ(wave.GetSampleCount(), 0);
    EXPECT_EQ(wave.GetBufferSize(), 0);
    EXPECT_EQ(wave.GetBuffer(), nullptr);
    EXPECT_EQ(wave.GetErrorText(), "");
    const WaveFormat& f = wave.GetFormat();
    EXPECT_EQ(f.wFormatTag, 1);
    EXPECT_EQ(f.nChannels, 1);
    EXPECT_EQ(f.nSamplesPerSec, 32000u);
    EXPECT_EQ(f.nAvgBytesPerSec, 64000u);
    EXPECT_EQ(f.nBlockAlign, 2);
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(f.cbSize, 0);
    EXPECT_TRUE(devices.script().calls.empty())
        << "state queries of an idle engine touch no device";
}

TEST_F(EngineCore, SetFormatDerivesBlockFields) {
    struct Case {
        std::uint16_t channels;
        std::uint32_t rate;
        std::uint16_t bits;
        std::uint16_t blockAlign;
        std::uint32_t bytesPerSec;
    };
    const Case cases[] = {
        {2, 8000, 16, 4, 32000},
        {1, 8000, 12, 1, 8000},
        {1, 32000, 16, 2, 64000},
        {3, 44100, 8, 3, 132300},
        {1, 8000, 4, 0, 0},
        // 32-bit unsigned arithmetic wraps.
        {65535, 0xFFFFFFFFu, 16, 65534, 0xFFFFFFFFu * 65534u},
    };
    WaveAudio wave(1, 32000, 16);
    for (const Case& c : cases) {
        ASSERT_TRUE(wave.SetFormat(c.channels, c.rate, c.bits));
        const WaveFormat& f = wave.GetFormat();
        EXPECT_EQ(f.wFormatTag, 1);
        EXPECT_EQ(f.nBlockAlign, c.blockAlign) << c.channels << "x" << c.bits;
        EXPECT_EQ(f.nAvgBytesPerSec, c.bytesPerSec) << c.channels << "x" << c.bits;
        EXPECT_EQ(f.cbSize, 0);
    }
}

TEST_F(EngineCore, SetFormatEmptiesTheSampleBuffer) {
    WaveAudio wave(1, 32000, 16);
    const std::int32_t samples[] = {1, 2, 3};
    wave.SetSamples(samples, 3);
    ASSERT_EQ(wave.GetSampleCount(), 3);
    ASSERT_TRUE(wave.SetFormat(1, 32000, 16));
    EXPECT_EQ(wave.GetSampleCount(), 0);
    EXPECT_EQ(wave.GetBufferSize(), 0);
}

TEST_F(EngineCore, CheckFormat) {
    WaveAudio wave(1, 32000, 16);
    EXPECT_TRUE(wave.CheckFormat(1, 32000, 16));
    EXPECT_EQ(wave.GetErrorText(), "");
    EXPECT_FALSE(wave.CheckFormat(2, 32000, 16));
    EXPECT_EQ(wave.GetErrorText(), "Wave format mismatch.");
    EXPECT_FALSE(wave.CheckFormat(1, -32000, 16));
}

TEST_F(EngineCore, ErrorTexts) {
    const char* const texts[] = {"No error.",
                                 "Wave format mismatch.",
                                 "Device required in use.",
                                 "MMTIME required time format not supported.",
                                 "File open error.",
                                 "File close error.",
                                 "File chunk read error.",
                                 "File data read error.",
                                 "File chunk write error.",
                                 "File data write error."};
    WaveAudio wave(1, 32000, 16);
    for (std::uint32_t code = 0; code < 10; ++code) {
        wave.SetError(code, 0);
        EXPECT_EQ(wave.GetErrorText(), texts[code]);
    }
    wave.SetError(42, 0);
    EXPECT_EQ(wave.GetErrorText(), "Unspecified error.");
    wave.SetError(3, 7);
    EXPECT_EQ(wave.GetErrorText(), "Unspecified error.") << "an unknown source changes nothing";
    wave.SetError(5, 1);
    EXPECT_EQ(wave.GetErrorText(), "input error 5");
    wave.SetError(6, 2);
    EXPECT_EQ(wave.GetErrorText(), "output error 6");
}

TEST_F(EngineCore, SuccessKeepsTheLastErrorUntilCleared) {
    WaveAudio wave(1, 32000, 16);
    EXPECT_FALSE(wave.CheckFormat(2, 32000, 16));
    EXPECT_TRUE(wave.CheckFormat(1, 32000, 16));
    EXPECT_EQ(wave.GetErrorText(), "Wave format mismatch.");
    wave.ClearError();
    EXPECT_EQ(wave.GetErrorText(), "");
}

TEST_F(EngineCore, SampleCountTruncatesAndSurvivesNarrowWidths) {
    WaveAudio wave(1, 32000, 16);
    const std::uint8_t bytes[7] = {};
    wave.SetBytes(bytes, 7);
    EXPECT_EQ(wave.GetSampleCount(), 3);
    ASSERT_TRUE(wave.SetFormat(1, 32000, 4));
    wave.SetBytes(bytes, 7);
    EXPECT_EQ(wave.GetSampleCount(), 0) << "below 8 bits a sample has no bytes";
}

TEST_F(EngineCore, ResetDuringCaptureDiscardsIt) {
    WaveAudio wave(1, 32000, 16);
    ASSERT_TRUE(wave.StartRecording(1.0));
    devices.script().Capture(std::vector<std::uint8_t>(100, 7));
    EXPECT_TRUE(wave.Reset());
    EXPECT_EQ(wave.GetSampleCount(), 0);
    EXPECT_FALSE(wave.IsRecording());
    EXPECT_EQ(devices.script().openInputs, 0);
}

// The engine holds its three arrays (capture buffer, sample buffer, playback copy) at exactly
// their sizes: one that is replaced is released at once, and Reset releases all three.
TEST_F(EngineCore, ArraysAreReleasedWhenReplacedAndAllByReset) {
    const std::size_t before = memory::BytesHeld();
    const auto held = [&] { return memory::BytesHeld() - before; };
    {
        WaveAudio wave(1, 32000, 16);
        ASSERT_TRUE(wave.StartRecording(30.0));
        EXPECT_EQ(held(), 1'920'000u) << "the capture buffer";
        devices.script().Capture(std::vector<std::uint8_t>(1'000'000, 7));
        ASSERT_TRUE(wave.StopRecording());
        EXPECT_EQ(held(), 1'920'000u + 1'000'000u) << "the capture stays until replaced";
        ASSERT_TRUE(wave.Play());
        ASSERT_TRUE(wave.StopPlaying());
        EXPECT_EQ(held(), 1'920'000u + 2 * 1'000'000u) << "and the playback copy";

        const std::vector<std::int32_t> samples(300'000, 5);
        wave.SetSamples(samples.data(), 300'000);
        EXPECT_EQ(held(), 1'920'000u + 1'000'000u + 600'000u) << "the size it needs";
        const std::uint8_t two[2] = {1, 2};
        wave.SetBytes(two, 2);
        EXPECT_EQ(held(), 1'920'000u + 1'000'000u + 2u);
        ASSERT_TRUE(wave.StartRecording(1.0));
        EXPECT_EQ(held(), 64'000u + 1'000'000u + 2u) << "a new capture buffer replaces the old";

        ASSERT_TRUE(wave.Reset());
        EXPECT_EQ(held(), 0u);
        wave.SetBytes(two, 2);
    }
    EXPECT_EQ(held(), 0u) << "destruction";
}

TEST_F(EngineCore, ResetStopsAtTheFirstFailingStep) {
    WaveAudio wave(1, 32000, 16);
    const std::int32_t samples[] = {1, 2};
    wave.SetSamples(samples, 2);
    ASSERT_TRUE(wave.Play());
    devices.script().faults.FailEvery("out.Reset", 9);
    EXPECT_FALSE(wave.Reset());
    EXPECT_EQ(wave.GetErrorText(), "output error 9");
    EXPECT_TRUE(wave.IsPlaying()) << "the refused stop leaves the playback running";
    EXPECT_EQ(wave.GetSampleCount(), 2) << "steps after the failing one are not done";
    devices.script().faults.Clear();
    EXPECT_TRUE(wave.Reset());
    EXPECT_EQ(devices.script().openOutputs, 0);
}

}  // namespace
}  // namespace tavrel
