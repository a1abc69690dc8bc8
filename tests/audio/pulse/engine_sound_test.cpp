// The engine on the real sound server's devices: transfers whose length is not a whole number
// of frames end by polling, as on Windows, where the device's position stops at the last
// whole frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pulse_test_support.h"
#include "wave_audio.h"

namespace tavrel::pulse_test {
namespace {

TEST(EngineSound, CaptureWithAPartialLastFrameEndsByPolling) {
    struct Case {
        std::uint16_t channels;
        int wholeFrameBytes;  // at the last whole frame
    };
    for (const Case& c : {Case{1, 21332}, Case{2, 42664}}) {
        WaveAudio recorder(c.channels, kRate, 16);
        ASSERT_TRUE(recorder.StartRecording(1.0 / 3.0)) << recorder.GetErrorText();
        EXPECT_TRUE(PollUntil([&] { return !recorder.IsRecording(); }, Seconds(5)))
            << c.channels << " channels";
        EXPECT_GE(recorder.GetBufferSize(), c.wholeFrameBytes) << c.channels << " channels";
        EXPECT_EQ(recorder.GetErrorText(), "");
    }
}

TEST(EngineSound, PlaybackWithAPartialLastFrameEndsByPolling) {
    struct Case {
        std::uint16_t channels;
        int length;
    };
    for (const Case& c : {Case{1, 6401}, Case{2, 6402}, Case{2, 3}}) {
        WaveAudio player(c.channels, kRate, 16);
        const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.length), 0x10);
        player.SetBytes(bytes.data(), c.length);
        ASSERT_TRUE(player.Play()) << player.GetErrorText();
        EXPECT_TRUE(PollUntil([&] { return !player.IsPlaying(); }, Seconds(5)))
            << c.channels << " channels, " << c.length << " bytes";
        EXPECT_EQ(player.GetErrorText(), "");
    }
}

}  // namespace
}  // namespace tavrel::pulse_test
