// The wave devices on the real platform: no device without a sound server; with the private
// PulseAudio server, capture and playback run in real time and what is played is recorded.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "device.h"
#include "device_streams.h"
#include "real_time.h"

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using testing::StartPlayback;
using testing::Stop;
using testing::ToneSample;

// The derived fields must agree with the others: one channel of 16 bits makes blocks of 2 bytes,
// and 32000 of them a second make 64000 bytes. The buffer lengths in the tests below rest on that
// rate.
WaveFormat Mono16() {
    WaveFormat format;
    format.wFormatTag = kFormatPcm;
    format.nChannels = 1;
    format.nSamplesPerSec = 32000;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 64000;
    return format;
}

// The byte count means something only if the device answered in bytes, so the unit is checked too.
// A failed check is recorded, but the caller carries on with the value.
std::uint32_t Position(InputDevice& device) {
    DevicePosition position;
    EXPECT_EQ(device.GetPosition(position), kDeviceOk);
    EXPECT_TRUE(position.inBytes);
    return position.bytes;
}

std::uint32_t Position(OutputDevice& device) {
    DevicePosition position;
    EXPECT_EQ(device.GetPosition(position), kDeviceOk);
    EXPECT_TRUE(position.inBytes);
    return position.bytes;
}

// 16-bit little-endian samples of a 440 Hz tone.
std::vector<std::uint8_t> Tone(double seconds) {
    // One second gives 32000 samples, or 64000 bytes; a fraction of a sample is cut off.
    const auto count = static_cast<std::size_t>(32000 * seconds);
    std::vector<std::uint8_t> bytes(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // Going through the unsigned type keeps the two's complement bits for splitting: -2 is
        // 0xFFFE and is stored as FE FF.
        const auto bits = static_cast<std::uint16_t>(ToneSample(i));
        bytes[2 * i] = static_cast<std::uint8_t>(bits & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(bits >> 8);
    }
    return bytes;
}

// The largest magnitude among the 16-bit samples; 0 for an empty buffer, and an odd last byte is
// ignored.
int Peak(const std::vector<std::uint8_t>& bytes) {
    int peak = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto value = static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8));
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(value)));
    }
    return peak;
}

// Asks the platform directly, so the factory's text is compared with an independent answer. The
// zeroed array yields an empty string if nothing is written.
std::string InputPlatformText(DeviceResult code) {
    char text[512] = {};
    waveInGetErrorTextA(code, text, sizeof(text));
    return text;
}

std::string OutputPlatformText(DeviceResult code) {
    char text[512] = {};
    waveOutGetErrorTextA(code, text, sizeof(text));
    return text;
}

// Wine answers "bad device ID" or "no driver" where Windows without a sound card would too.
bool MeansNoDevice(DeviceResult code) {
    return code == MMSYSERR_BADDEVICEID || code == MMSYSERR_NODRIVER;
}

// Needs an environment without a usable device. The code may differ between platforms, so the
// expected text is looked up from the code actually returned.
TEST(NoSoundServer, OpenFailsWithThePlatformsText) {
    const auto factory = MakePlatformDeviceFactory();

    const DeviceResult inCode = factory->CreateInput()->Open(Mono16());
    EXPECT_TRUE(MeansNoDevice(inCode)) << "waveInOpen gave " << inCode;
    EXPECT_EQ(factory->InputErrorText(inCode), InputPlatformText(inCode));

    const DeviceResult outCode = factory->CreateOutput()->Open(Mono16());
    EXPECT_TRUE(MeansNoDevice(outCode)) << "waveOutOpen gave " << outCode;
    EXPECT_EQ(factory->OutputErrorText(outCode), OutputPlatformText(outCode));
}

class SoundServer : public ::testing::Test {
  protected:
    // Skipping in SetUp keeps the test body from running, so these tests need PULSE_SERVER to be
    // set.
    void SetUp() override {
        if (std::getenv("PULSE_SERVER") == nullptr) {
            GTEST_SKIP() << "no sound server: start tools/sound-server and set its environment";
        }
    }

    std::shared_ptr<DeviceFactory> factory_ = MakePlatformDeviceFactory();
};

TEST_F(SoundServer, CaptureFillsTheBufferInRealTime) {
    auto input = factory_->CreateInput();
    ASSERT_EQ(input->Open(Mono16()), kDeviceOk);
    std::vector<std::uint8_t> buffer(16000);  // a quarter of a second
    ASSERT_EQ(input->Prepare(buffer.data(), static_cast<std::uint32_t>(buffer.size())), kDeviceOk);
    ASSERT_EQ(input->AddBuffer(), kDeviceOk);
    EXPECT_EQ(Position(*input), 0u) << "nothing is captured before Start";
    ASSERT_EQ(input->Start(), kDeviceOk);

    std::uint32_t last = 0;
    // The condition also carries a check: each poll compares the position with the previous one,
    // so a step backwards is caught while waiting.
    EXPECT_TRUE(Eventually([&] {
        const std::uint32_t now = Position(*input);
        EXPECT_GE(now, last) << "positions never go back";
        last = now;
        return now >= buffer.size();
    })) << "stuck at "
        << last;

    EXPECT_TRUE(Stop(*input));
}

TEST_F(SoundServer, WhatIsPlayedIsRecorded) {
    const std::vector<std::uint8_t> tone = Tone(1.0);
    // Half a second of recording against one second of tone, so the capture has room to finish
    // while the tone still plays.
    std::vector<std::uint8_t> recorded(32000);
    auto output = factory_->CreateOutput();
    auto input = factory_->CreateInput();
    ASSERT_EQ(output->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(input->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(output->Prepare(tone.data(), static_cast<std::uint32_t>(tone.size())), kDeviceOk);
    ASSERT_EQ(input->Prepare(recorded.data(), static_cast<std::uint32_t>(recorded.size())),
              kDeviceOk);
    ASSERT_EQ(input->AddBuffer(), kDeviceOk);
    // Playback starts before capture, so the recording does not depend on a tone that has yet to
    // begin.
    ASSERT_EQ(output->Write(), kDeviceOk);
    ASSERT_EQ(input->Start(), kDeviceOk);

    EXPECT_TRUE(Eventually([&] { return Position(*input) >= recorded.size(); }));
    EXPECT_TRUE(Eventually([&] { return Position(*output) >= tone.size(); }));
    EXPECT_TRUE(Stop(*input));
    EXPECT_TRUE(Stop(*output));

    // Half the tone's amplitude of 8000: it allows for some loss on the way, while silence would
    // give 0.
    EXPECT_GT(Peak(recorded), 4000) << "the tone played on the sink reaches its monitor";
}

TEST_F(SoundServer, PausedPlaybackHoldsItsPosition) {
    const std::vector<std::uint8_t> tone = Tone(0.5);
    auto output = factory_->CreateOutput();
    ASSERT_TRUE(
        StartPlayback(*output, Mono16(), tone.data(), static_cast<std::uint32_t>(tone.size())));
    // Pausing before anything has played would prove little, so the position must first have
    // moved.
    ASSERT_TRUE(Eventually([&] { return Position(*output) > 0; }));

    ASSERT_EQ(output->Pause(), kDeviceOk);
    const std::uint32_t paused = Position(*output);
    // Playback must not have finished, or the position would stand still without any pause.
    EXPECT_LT(paused, tone.size());
    // Unpaused, 200 ms would move the position by about 12800 bytes.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Position(*output), paused);

    ASSERT_EQ(output->Restart(), kDeviceOk);
    EXPECT_TRUE(Eventually([&] { return Position(*output) >= tone.size(); }));
    EXPECT_TRUE(Stop(*output));
}

// The engine may drop a device without closing it: the driver must stop writing into the
// buffer, which the engine then frees.
TEST_F(SoundServer, DroppingARunningInputStopsTheCapture) {
    // Two seconds of room, far more than is captured before the drop. The 0x55 filler marks bytes
    // the driver has not reached.
    std::vector<std::uint8_t> buffer(128000, 0x55);
    {
        // The inner scope destroys the device while it is capturing, with no Stop before it; the
        // buffer outlives it so that late writes can be seen.
        auto input = factory_->CreateInput();
        ASSERT_EQ(input->Open(Mono16()), kDeviceOk);
        ASSERT_EQ(input->Prepare(buffer.data(), static_cast<std::uint32_t>(buffer.size())),
                  kDeviceOk);
        ASSERT_EQ(input->AddBuffer(), kDeviceOk);
        ASSERT_EQ(input->Start(), kDeviceOk);
        ASSERT_TRUE(Eventually([&] { return Position(*input) > 0; }));
    }
    // Copied after the device is gone, so a byte that changes during the wait was written too
    // late.
    const std::vector<std::uint8_t> atDrop = buffer;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(buffer, atDrop);
    // The untouched last byte shows that the drop came in mid-capture, not after the buffer had
    // filled.
    EXPECT_EQ(buffer.back(), 0x55);
}

}  // namespace
}  // namespace tavrel
