#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "scripted_device.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

std::vector<std::int32_t> Fitted(std::uint16_t bits, const std::vector<std::int32_t>& in) {
    testing::ScopedScriptedDevices devices;
    WaveAudio wave(1, 32000, bits);
    wave.SetSamples(in.data(), static_cast<int>(in.size()));
    std::vector<std::int32_t> out(in.size());
    EXPECT_EQ(wave.GetSamples(out.data(), static_cast<int>(out.size())),
              static_cast<int>(in.size()));
    return out;
}

TEST(RoundToInt, HalvesGoAwayFromZero) {
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(RoundToInt(0.4), 0);
    EXPECT_EQ(RoundToInt(-0.4), 0);
    EXPECT_EQ(RoundToInt(0.0), 0);
    EXPECT_EQ(RoundToInt(1.5), 2);
    EXPECT_EQ(RoundToInt(-1.5), -2);
    EXPECT_EQ(RoundToInt(1e300), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(RoundToInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

struct FitCase {
    std::uint16_t bits;
    std::vector<std::int32_t> in;
    std::vector<std::int32_t> out;
};

TEST(SetSamples, RulesPerWidth) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const FitCase cases[] = {
        {16, {0, 1000, -1000}, {0, 1000, -1000}},          // copy
        {16, {0, 40000}, {-20000, 20000}},                 // centre
        {16, {-50000, 0, 10000}, {-32768, 17232, 27232}},  // shift to bottom
        {16, {0, 0, 60000}, {-27233, -27233, 32767}},      // shift to top
        {16, {0, 100000}, {-32767, 32767}},                // scale
        {16, {32767, -32768}, {32767, -32768}},            // copy at the limits
        {16, {kMin, kMax}, {-32767, 32767}},               // scale over the whole range
        {16, {kMax, kMax}, {0, 0}},                        // centre a far block
        {8, {0, 200}, {0, 200}},                           // copy
        {8, {-10, 100}, {73, 183}},                        // centre
        {8, {1000, 1100}, {78, 178}},                      // centre
        {8, {0, 1000}, {1, 255}},                          // scale
        {8, {-5, -5, -5, 245}, {5, 5, 5, 255}},            // shift to top
        {8, {10, 260, 260, 260}, {0, 250, 250, 250}},      // shift to bottom
        {8, {-200, 0, 0, 0}, {0, 200, 200, 200}},          // shift to bottom: mean -50
        {8, {kMin, kMax}, {1, 255}},                       // scale
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(Fitted(c.bits, c.in), c.out) << c.bits << " bits, first " << c.in[0];
    }
}

TEST(SetSamples, MeanRoundsHalvesAwayFromZero) {
    // The centre rule shows the mean: 1001.5 rounds to 1002, -1001.5 to -1002.
    EXPECT_EQ(Fitted(8, {1001, 1002}), (std::vector<std::int32_t>{127, 128}));
    EXPECT_EQ(Fitted(8, {-1001, -1002}), (std::vector<std::int32_t>{129, 128}));
}

TEST(SetSamples, CountsAndWidths) {
    testing::ScopedScriptedDevices devices;
    WaveAudio wave(1, 32000, 16);
    const std::int32_t one[] = {5};
    wave.SetSamples(one, 1);
    wave.SetSamples(one, 0);
    EXPECT_EQ(wave.GetBufferSize(), 0);
    EXPECT_EQ(wave.GetSampleCount(), 0);
    wave.SetSamples(one, -5);
    EXPECT_EQ(wave.GetBufferSize(), 0) << "a negative count counts as 0";

    ASSERT_TRUE(wave.SetFormat(1, 32000, 24));
    // The memory just released is likely to come back: it must not show through.
    const std::vector<std::uint8_t> stale(9, 0xAA);
    wave.SetBytes(stale.data(), 9);
    const std::int32_t three[] = {1, 2, 3};
    wave.SetSamples(three, 3);
    ASSERT_EQ(wave.GetBufferSize(), 9) << "other widths get the size but no samples";
    EXPECT_EQ(std::vector<std::uint8_t>(wave.GetBuffer(), wave.GetBuffer() + 9),
              std::vector<std::uint8_t>(9, 0))
        << "silence";
}

}  // namespace
}  // namespace tavrel
