// Capture through the libpulse input device against the fixture's private server: the default
// source is the null sink's monitor (silence unless something plays), or the tone input when
// PULSE_SOURCE names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "device.h"
#include "device_streams.h"
#include "pulse_test_support.h"

namespace tavrel {
namespace {

using namespace pulse_test;
using testing::StartCapture;
using testing::Stop;

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 4096;

class PulseCapture : public ::testing::Test {
  protected:
    std::shared_ptr<DeviceFactory> m_factory = MakePlatformDeviceFactory();
};

struct Sample {
    double seconds;
    std::uint32_t position;
};

TEST_F(PulseCapture, PositionAdvancesInRealTimeAndStopsAtTheBufferLength) {
    const std::uint32_t length = BytesFor(0.5);
    // The bytes past the length are a guard that the device must never write.
    std::vector<std::uint8_t> buffer(length + kGuardBytes, kGuard);
    auto input = m_factory->CreateInput();
    ASSERT_EQ(input->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(input->Prepare(buffer.data(), length), kDeviceOk);
    ASSERT_EQ(input->AddBuffer(), kDeviceOk);
    EXPECT_EQ(InputPosition(*input), 0u);

    const auto start = Clock::now();
    ASSERT_EQ(input->Start(), kDeviceOk);
    std::vector<Sample> samples;
    const bool full = PollUntil(
        [&] {
            const std::uint32_t position = InputPosition(*input);
            samples.push_back({Seconds(Clock::now() - start).count(), position});
            return position >= length;
        },
        Seconds(10));
    ASSERT_TRUE(full) << "position stuck at " << samples.back().position;
    const double filled = samples.back().seconds;

    // Real time: half a second of sound takes about half a second to arrive.
    EXPECT_GE(filled, 0.4);
    EXPECT_LE(filled, 3.0);
    // Steps of about 20 ms: many distinct positions, none backwards, none past the length.
    std::vector<std::uint32_t> distinct;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_LE(samples[i].position, length);
        if (i > 0) {
            EXPECT_GE(samples[i].position, samples[i - 1].position);
        }
        if (distinct.empty() || distinct.back() != samples[i].position) {
            distinct.push_back(samples[i].position);
        }
    }
    EXPECT_GE(distinct.size(), 10u);
    std::uint32_t largestStep = 0;
    for (std::size_t i = 1; i < distinct.size(); ++i) {
        largestStep = std::max(largestStep, distinct[i] - distinct[i - 1]);
    }
    EXPECT_LE(largestStep, BytesFor(0.2));
    // Half-way through the time, roughly half the bytes.
    for (const Sample& sample : samples) {
        if (sample.seconds >= 0.25) {
            EXPECT_GE(sample.position, BytesFor(0.05));
            EXPECT_LE(sample.position, BytesFor(0.45));
            break;
        }
    }

    // Full: the position stays, further data is dropped.
    Sleep(Seconds(0.3));
    EXPECT_EQ(InputPosition(*input), length);
    EXPECT_TRUE(std::all_of(buffer.begin() + length, buffer.end(),
                            [](std::uint8_t byte) { return byte == kGuard; }));

    EXPECT_TRUE(Stop(*input));
}

// The stream runs from Open; what arrives before Start is not kept, so the buffer still takes
// its own duration to fill after Start (a lower bound only: a loaded machine is slower).
TEST_F(PulseCapture, NothingArrivingBeforeStartIsKept) {
    const std::uint32_t length = BytesFor(0.5);
    std::vector<std::uint8_t> buffer(length, 0);
    auto input = m_factory->CreateInput();
    ASSERT_EQ(input->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(input->Prepare(buffer.data(), length), kDeviceOk);
    ASSERT_EQ(input->AddBuffer(), kDeviceOk);
    Sleep(Seconds(0.4));
    EXPECT_EQ(InputPosition(*input), 0u);

    const auto start = Clock::now();
    ASSERT_EQ(input->Start(), kDeviceOk);
    ASSERT_TRUE(PollUntil([&] { return InputPosition(*input) >= length; }, Seconds(10)));
    EXPECT_GE(Seconds(Clock::now() - start).count(), 0.4);
    EXPECT_EQ(input->Reset(), kDeviceOk);
    EXPECT_EQ(input->Unprepare(), kDeviceOk);
    EXPECT_EQ(input->Close(), kDeviceOk);
}

TEST_F(PulseCapture, RecordsTheToneInput) {
    ScopedEnv source("PULSE_SOURCE", "tonemic");
    const std::uint32_t length = BytesFor(1.0);
    std::vector<std::uint8_t> buffer(length, 0);
    auto input = m_factory->CreateInput();
    ASSERT_TRUE(StartCapture(*input, Mono16(), buffer.data(), length));
    ASSERT_TRUE(PollUntil([&] { return InputPosition(*input) >= length; }, Seconds(10)));

    const Analysis tone = Analyse(buffer.data(), 0, length);
    EXPECT_NEAR(tone.hz, kServerToneHz, kServerToneHz * 0.05);
    EXPECT_NEAR(tone.level, kServerToneRms, kServerToneRms * 0.2);

    EXPECT_TRUE(Stop(*input));
}

TEST_F(PulseCapture, StopEarlyKeepsTheBytesBelowThePosition) {
    ScopedEnv source("PULSE_SOURCE", "tonemic");
    const std::uint32_t length = BytesFor(5.0);
    std::vector<std::uint8_t> buffer(length, 0);
    auto input = m_factory->CreateInput();
    ASSERT_TRUE(StartCapture(*input, Mono16(), buffer.data(), length));
    ASSERT_TRUE(PollUntil([&] { return InputPosition(*input) >= BytesFor(0.3); }, Seconds(10)));

    // A buffer still being filled is not handed back before the stop.
    EXPECT_NE(input->Unprepare(), kDeviceOk);
    const std::uint32_t kept = InputPosition(*input);
    EXPECT_TRUE(Stop(*input));

    EXPECT_GT(Analyse(buffer.data(), 0, kept).level, kServerToneRms * 0.5);
    // Nothing was written far past the position read before the stop (one fragment may
    // have landed in between).
    const auto tail = LoudSpan(buffer.data(), length, 100);
    EXPECT_LE(tail.second, kept + BytesFor(0.2));
}

TEST_F(PulseCapture, ZeroLengthBufferIsFullAtOnce) {
    auto input = m_factory->CreateInput();
    ASSERT_TRUE(StartCapture(*input, Mono16(), nullptr, 0));
    Sleep(Seconds(0.1));
    EXPECT_EQ(InputPosition(*input), 0u);
    EXPECT_TRUE(Stop(*input));
}

TEST_F(PulseCapture, OneDeviceCapturesAgainAfterResetAndAfterClose) {
    ScopedEnv source("PULSE_SOURCE", "tonemic");
    const std::uint32_t length = BytesFor(0.2);
    std::vector<std::uint8_t> buffer(length, 0);
    auto input = m_factory->CreateInput();
    for (int open = 0; open < 2; ++open) {
        ASSERT_EQ(input->Open(Mono16()), kDeviceOk);
        for (int round = 0; round < 2; ++round) {
            std::fill(buffer.begin(), buffer.end(), 0);
            ASSERT_EQ(input->Prepare(buffer.data(), length), kDeviceOk);
            ASSERT_EQ(input->AddBuffer(), kDeviceOk);
            ASSERT_EQ(input->Start(), kDeviceOk);
            ASSERT_TRUE(PollUntil([&] { return InputPosition(*input) >= length; }, Seconds(10)))
                << "open " << open << " round " << round;
            EXPECT_GT(Analyse(buffer.data(), 0, length).level, kServerToneRms * 0.5);
            ASSERT_EQ(input->Reset(), kDeviceOk);
            EXPECT_EQ(InputPosition(*input), 0u);
            ASSERT_EQ(input->Unprepare(), kDeviceOk);
        }
        ASSERT_EQ(input->Close(), kDeviceOk);
    }
}

TEST_F(PulseCapture, EightBitCaptureIsUnsigned) {
    ScopedEnv source("PULSE_SOURCE", "tonemic");
    WaveFormat format = Mono16();
    format.wBitsPerSample = 8;
    format.nBlockAlign = 1;
    format.nAvgBytesPerSec = kRate;
    const std::uint32_t length = kRate / 2;
    std::vector<std::uint8_t> buffer(length, 0);
    auto input = m_factory->CreateInput();
    ASSERT_TRUE(StartCapture(*input, format, buffer.data(), length));
    ASSERT_TRUE(PollUntil([&] { return InputPosition(*input) >= length; }, Seconds(10)));
    EXPECT_TRUE(Stop(*input));
    // Half-scale sine around the centre 128: about 64 to 192.
    const auto [low, high] = std::minmax_element(buffer.begin(), buffer.end());
    EXPECT_NEAR(*low, 64, 8);
    EXPECT_NEAR(*high, 192, 8);
}

TEST_F(PulseCapture, UnsupportedFormatIsRefusedAtOpen) {
    WaveFormat format = Mono16();
    format.wBitsPerSample = 24;
    auto input = m_factory->CreateInput();
    const DeviceResult result = input->Open(format);
    EXPECT_NE(result, kDeviceOk);
    EXPECT_EQ(m_factory->InputErrorText(result), "Not supported");
    format = Mono16();
    format.wFormatTag = kFormatMuLaw;
    EXPECT_NE(input->Open(format), kDeviceOk);
    EXPECT_EQ(input->Close(), kDeviceOk);
}

}  // namespace
}  // namespace tavrel
