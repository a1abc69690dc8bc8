// The sound tests' measures of a tone hold through the gaps a busy machine puts in a capture.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tone_measure.h"

namespace tavrel::testing {
namespace {

constexpr double kRate = 32000;

std::vector<std::int16_t> Sine(double hz, double amplitude, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate)));
    }
    return samples;
}

TEST(ToneMeasure, GapsMoveNeitherThePeakNorTheSteadyLevel) {
    struct Case {
        const char* name;
        double hz;
        double seconds;
        double silentShare;  // of every 100 ms, this much silence
        double lostShare;    // of every 100 ms, this much taken out (the tone jumps)
    };
    const Case cases[] = {
        {"whole", 440, 1.0, 0, 0},
        {"a third in gaps of silence", 440, 1.0, 0.3, 0},
        {"stretches lost", 1000, 2.0, 0, 0.2},
        {"both", 440, 10.0, 0.2, 0.1},
        {"shorter than a block", 1000, 0.1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto whole = Sine(c.hz, 8000, static_cast<std::size_t>(c.seconds * kRate));
        std::vector<std::int16_t> heard;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            const double within = std::fmod(static_cast<double>(i) / kRate, 0.1) / 0.1;
            if (within < c.lostShare) {
                continue;
            }
            heard.push_back(within < c.lostShare + c.silentShare ? 0 : whole[i]);
        }
        EXPECT_NEAR(PeakFrequency(heard, kRate), c.hz, c.hz * 0.01);
        EXPECT_NEAR(SteadyRms(heard, kRate), 8000 / std::numbers::sqrt2, 8000 * 0.02);
    }
    EXPECT_EQ(PeakFrequency({}, kRate), 0.0);
    EXPECT_EQ(SteadyRms({}, kRate), 0.0);
}

}  // namespace
}  // namespace tavrel::testing
