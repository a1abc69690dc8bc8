// The fast sample fitting and mu-law loops against plain reference code, for every kernel table
// this build and processor have: the bytes must be identical.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "mulaw.h"
#include "sample_fitting.h"
#include "sample_kernels.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

std::vector<const SampleKernels*> AllKernels() {
    return RunnableSampleKernels();
}

// The plain fitting: a double sum in order, per-sample rules in 64-bit arithmetic.
std::vector<std::uint8_t> ReferenceFit(const std::vector<std::int32_t>& in, int bits) {
    const std::int64_t low = bits == 8 ? 0 : -32768;
    const std::int64_t high = bits == 8 ? 255 : 32767;
    const std::int64_t centre = bits == 8 ? 128 : 0;
    std::int64_t mx = in[0];
    std::int64_t mn = in[0];
    double sum = 0.0;
    for (const std::int32_t x : in) {
        mx = std::max<std::int64_t>(mx, x);
        mn = std::min<std::int64_t>(mn, x);
        sum += x;
    }
    const std::int64_t mean = RoundToInt(sum / static_cast<double>(in.size()));
    std::vector<std::uint8_t> out(in.size() * static_cast<std::size_t>(bits / 8));
    auto write = [&](std::size_t i, std::int64_t v) {
        if (bits == 8) {
            out[i] = static_cast<std::uint8_t>(v & 0xFF);
        } else {
            out[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
            out[2 * i + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
        }
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::int64_t x = in[i];
        if (mx - mn > high - low) {
            const double d = static_cast<double>(std::max(mx - mean, mean - mn));
            const double k = static_cast<double>(high - centre) / d;
            const std::int64_t v = RoundToInt(static_cast<double>(x - mean) * k) + centre;
            write(i, std::clamp(v, low, high));
        } else if (mx <= high && mn >= low) {
            write(i, x);
        } else if (mx - mean > high - centre) {
            write(i, x - (mx - high));
        } else if (mn - mean < low - centre) {
            write(i, x - (mn - low));
        } else {
            write(i, x - mean + centre);
        }
    }
    return out;
}

void ExpectSameAsReference(const std::vector<std::int32_t>& in, const char* what) {
    for (const int bits : {8, 16}) {
        const std::vector<std::uint8_t> expected = ReferenceFit(in, bits);
        for (const SampleKernels* kernels : AllKernels()) {
            std::vector<std::uint8_t> out(expected.size(), 0xEE);
            FitSamples(*kernels, in.data(), in.size(), bits, out.data());
            ASSERT_EQ(out, expected) << what << ", " << in.size() << " samples, " << bits
                                     << " bits, " << kernels->name << " kernels";
        }
    }
}

std::vector<std::int32_t> Uniform(std::mt19937& random, std::size_t n, std::int32_t lo,
                                  std::int32_t hi) {
    std::uniform_int_distribution<std::int32_t> value(lo, hi);
    std::vector<std::int32_t> v(n);
    for (auto& x : v) {
        x = value(random);
    }
    return v;
}

TEST(SampleKernels, FittingMatchesThePlainCodeOnRandomInput) {
    std::mt19937 random(20240611);
    // Ranges that take each rule at both widths, lengths around the vector widths and blocks.
    const std::pair<std::int32_t, std::int32_t> ranges[] = {
        {-128, 127},          {0, 255},           {-32768, 32767},   {-40000, 20000},
        {10000, 70000},       {-70000, -10000},   {-100000, 100000}, {kMin, kMax},
        {kMax - 60000, kMax}, {kMin, kMin + 300}, {-3, 1000000000},
    };
    const std::size_t lengths[] = {1, 2, 3, 7, 8, 15, 16, 17, 31, 33, 63, 65, 1000, 16385, 40000};
    for (const auto& [lo, hi] : ranges) {
        for (const std::size_t n : lengths) {
            ExpectSameAsReference(Uniform(random, n, lo, hi), "uniform");
        }
    }
}

TEST(SampleKernels, FittingMatchesThePlainCodeOnAdversarialInput) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> in;
    };
    std::vector<Case> cases = {
        {"extremes", {kMin, kMax, kMin, kMax, 0, -1, 1}},
        {"all at the minimum", std::vector<std::int32_t>(37, kMin)},
        {"all at the maximum", std::vector<std::int32_t>(37, kMax)},
        {"range exactly 65535", {-1, 65534, 0, 1, 2}},
        {"range exactly 65536", {-1, 65535, 0, 1, 2}},
        {"range exactly 255", {1000, 1255, 1100}},
        {"range exactly 256", {1000, 1256, 1100}},
        {"mean at a half", {1001, 1002, 70000, 70001}},
        {"negative mean at a half", {-1001, -1002, -70000, -70001}},
    };
    // Scaled values landing on and next to halves: a small span scaled down by an odd factor.
    std::vector<std::int32_t> halves;
    for (std::int32_t x = -65537; x <= 65537; x += 3) {
        halves.push_back(x);
    }
    cases.push_back({"products near halves", halves});
    // Small values for some blocks, then values too large to add as they are, then small again;
    // and values at the edge of the small ones (+-2^25).
    std::vector<std::int32_t> narrowThenWide(5000, -20000);
    narrowThenWide[1] = 20000;
    std::fill(narrowThenWide.begin() + 3100, narrowThenWide.begin() + 4000, 1 << 30);
    cases.push_back({"small values, then large ones", narrowThenWide});
    std::vector<std::int32_t> edge(3000, (1 << 25) - 1);
    edge[2500] = -(1 << 25);
    cases.push_back({"values at the edge of the small ones", edge});
    // Past 2^22 samples of large values the integer sum is no longer the double sum: the slow,
    // ordered sum must take over and give the plain code's mean.
    std::vector<std::int32_t> big((std::size_t{1} << 22) + 5);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = i % 3 == 0 ? kMax : kMax - static_cast<std::int32_t>(i % 1001);
    }
    cases.push_back({"a double sum past 2^53", big});
    for (const Case& c : cases) {
        ExpectSameAsReference(c.in, c.what);
    }
}

TEST(SampleKernels, MuLawBothWaysMatchTheSampleFunctionsExhaustively) {
    // Every sample value and every code, at an odd offset so no loop relies on alignment.
    std::vector<std::uint8_t> pcm(2 * 65536 + 1);
    for (int s = -32768; s <= 32767; ++s) {
        const auto bits = static_cast<std::uint16_t>(s);
        const std::size_t i = static_cast<std::size_t>(s + 32768);
        pcm[1 + 2 * i] = static_cast<std::uint8_t>(bits & 0xFF);
        pcm[2 + 2 * i] = static_cast<std::uint8_t>(bits >> 8);
    }
    std::vector<std::uint8_t> codes(257);
    for (int c = 0; c < 256; ++c) {
        codes[static_cast<std::size_t>(c) + 1] = static_cast<std::uint8_t>(c);
    }
    for (const SampleKernels* kernels : AllKernels()) {
        std::vector<std::uint8_t> encoded(65536);
        kernels->encodeMuLaw(pcm.data() + 1, 65536, encoded.data());
        for (int s = -32768; s <= 32767; ++s) {
            ASSERT_EQ(encoded[static_cast<std::size_t>(s + 32768)],
                      LinearToMuLaw(static_cast<std::int16_t>(s)))
                << s << ", " << kernels->name;
        }
        std::vector<std::uint8_t> decoded(2 * 256 + 1);
        kernels->decodeMuLaw(codes.data() + 1, 256, decoded.data() + 1);
        for (int c = 0; c < 256; ++c) {
            const std::size_t i = 1 + 2 * static_cast<std::size_t>(c);
            const auto value = static_cast<std::int16_t>(decoded[i] | decoded[i + 1] << 8);
            ASSERT_EQ(value, MuLawToLinear(static_cast<std::uint8_t>(c)))
                << c << ", " << kernels->name;
        }
    }
}

TEST(SampleKernels, WideningGivesEverySixteenBitValueItsSign) {
    // Every value, at an odd offset, little-endian as the engine's buffer holds it.
    std::vector<std::uint8_t> pcm(2 * 65536 + 1);
    for (std::size_t i = 0; i < 65536; ++i) {
        pcm[1 + 2 * i] = static_cast<std::uint8_t>(i & 0xFF);
        pcm[2 + 2 * i] = static_cast<std::uint8_t>(i >> 8);
    }
    for (const SampleKernels* kernels : AllKernels()) {
        std::vector<std::int32_t> out(65536, 0x7EEEEEEE);
        kernels->widen16(pcm.data() + 1, out.size(), out.data());
        for (std::size_t i = 0; i < 65536; ++i) {
            ASSERT_EQ(out[i], static_cast<std::int16_t>(static_cast<std::uint16_t>(i)))
                << i << ", " << kernels->name;
        }
    }
}

TEST(SampleKernels, MuLawBufferFunctionsTakeNothingForANegativeCount) {
    std::uint8_t out[4] = {7, 7, 7, 7};
    const std::uint8_t in[4] = {1, 2, 3, 4};
    Pcm16LeToMuLaw(out, in, -1);
    MuLawToPcm16Le(out, in, -3);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), std::vector<std::uint8_t>(4, 7));
}

// A benchmark measures each runnable table through CurrentSampleKernels; a name this build or
// processor lacks changes nothing.
TEST(SampleKernels, ChoosingATableForBenchmarks) {
    const char* const widest = CurrentSampleKernels().name;
    EXPECT_FALSE(ChooseSampleKernels("no-such-kernels"));
    EXPECT_STREQ(CurrentSampleKernels().name, widest);
    for (const SampleKernels* kernels : RunnableSampleKernels()) {
        ASSERT_TRUE(ChooseSampleKernels(kernels->name));
        EXPECT_EQ(&CurrentSampleKernels(), kernels);
    }
    ASSERT_TRUE(ChooseSampleKernels(widest));
}

}  // namespace
}  // namespace tavrel
