// Fitting 32-bit integer samples into the sample width: copy what fits, move a block whose
// range fits, scale only a range that is too wide.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "sample_fitting.h"
#include "sample_kernels.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

struct Statistics {
    std::int64_t mx;
    std::int64_t mn;
    std::int64_t mean;
};

// The sum in double precision in source order, as the mean is defined.
double SequentialSum(const std::int32_t* source, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += source[i];
    }
    return sum;
}

// The exact integer sum is the double sum as long as every partial sum is an integer of at most
// 2^53, which count * max|x| <= 2^53 guarantees: always for up to 2^22 (4,194,304) samples, and
// for longer inputs of small enough values. Beyond that the double sum is taken in order.
Statistics Measure(const SampleKernels& kernels, const std::int32_t* source, std::size_t count) {
    const SampleRange range = kernels.measure(source, count);
    const std::int64_t largest =
        std::max(-static_cast<std::int64_t>(range.mn), static_cast<std::int64_t>(range.mx));
    constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
    const bool exact = static_cast<std::uint64_t>(largest) <= kExact / count;
    const double sum = exact ? static_cast<double>(range.sum) : SequentialSum(source, count);
    return {range.mx, range.mn, RoundToInt(sum / static_cast<double>(count))};
}

// One target width: its lowest and highest value and its centre.
struct Target {
    std::int64_t low;
    std::int64_t high;
    std::int64_t centre;
};

constexpr Target kTarget8{0, 255, 128};
constexpr Target kTarget16{-32768, 32767, 0};

// Writes each fitted sample by the first rule that applies: a range wider than the target's is
// scaled about its mean (and clamped); samples that fit are copied; a block reaching too far
// above its mean is moved down to the top, one reaching too far below up to the bottom; any
// other block is centred. Every rule but scaling subtracts one offset and keeps the low bits.
void Fit(const SampleKernels& kernels, const std::int32_t* source, std::size_t count, int bits,
         std::uint8_t* out) {
    const Target& target = bits == 8 ? kTarget8 : kTarget16;
    const Statistics s = Measure(kernels, source, count);
    const std::int64_t span = target.high - target.low;        // 255 or 65535
    const std::int64_t halfUp = target.high - target.centre;   // 127 or 32767
    const std::int64_t halfDown = target.low - target.centre;  // -128 or -32768
    if (s.mx - s.mn > span) {
        const double d = static_cast<double>(std::max(s.mx - s.mean, s.mean - s.mn));
        const double k = static_cast<double>(halfUp) / d;
        const double mean = static_cast<double>(s.mean);
        (bits == 8 ? kernels.scale8 : kernels.scale16)(source, count, mean, k, out);
        return;
    }
    std::int64_t offset = 0;
    if (s.mx <= target.high && s.mn >= target.low) {
        offset = 0;
    } else if (s.mx - s.mean > halfUp) {
        offset = s.mx - target.high;
    } else if (s.mn - s.mean < halfDown) {
        offset = s.mn - target.low;
    } else {
        offset = s.mean - target.centre;
    }
    // Modulo 2^32 the offset gives the same low bits as the 64-bit difference.
    const auto wrapped = static_cast<std::uint32_t>(static_cast<std::uint64_t>(offset));
    (bits == 8 ? kernels.offset8 : kernels.offset16)(source, count, wrapped, out);
}

}  // namespace

void FitSamples(const SampleKernels& kernels, const std::int32_t* source, std::size_t count,
                int bits, std::uint8_t* out) {
    if (count > 0 && (bits == 8 || bits == 16)) {
        Fit(kernels, source, count, bits, out);
    }
}

std::int32_t RoundToInt(double value) {
    const double rounded = value > 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    if (std::isnan(rounded)) {
        return 0;
    }
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::clamp(rounded, kMin, kMax));
}

void WaveAudio::SetSamples(const std::int32_t* source, int count) {
    const std::size_t n = count > 0 && source != nullptr ? static_cast<std::size_t>(count) : 0;
    const std::int64_t size = static_cast<std::int64_t>(n) * m_format.wBitsPerSample / 8;
    if (size > std::numeric_limits<std::int32_t>::max() ||
        !ReplaceBuffer(static_cast<std::int32_t>(size))) {
        ReplaceBuffer(0);
        return;
    }
    if (n == 0) {
        return;
    }
    const int bits = m_format.wBitsPerSample;
    if (bits == 8 || bits == 16) {
        FitSamples(CurrentSampleKernels(), source, n, bits, m_pBuffer.get());
    } else {
        // No sample is converted at this width; the buffer holds silence of zero bytes, never
        // what the memory held before.
        std::memset(m_pBuffer.get(), 0, static_cast<std::size_t>(size));
    }
}

}  // namespace tavrel
