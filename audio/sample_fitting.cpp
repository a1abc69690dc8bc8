// Fitting 32-bit integer samples into the sample width: copy what fits, move a block whose
// range fits, scale only a range that is too wide.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "wave_audio.h"

namespace tavrel {
namespace {

struct Statistics {
    std::int64_t mx;
    std::int64_t mn;
    std::int64_t mean;
};

Statistics Measure(const std::int32_t* source, std::size_t count) {
    Statistics stats{source[0], source[0], 0};
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        stats.mx = std::max<std::int64_t>(stats.mx, source[i]);
        stats.mn = std::min<std::int64_t>(stats.mn, source[i]);
        sum += source[i];
    }
    stats.mean = RoundToInt(sum / static_cast<double>(count));
    return stats;
}

// One target width: its lowest and highest value and its centre.
struct Target {
    std::int64_t low;
    std::int64_t high;
    std::int64_t centre;
};

// Hands each fitted sample to `write(index, value)` by the first rule that applies: a range wider
// than the target's is scaled about its mean (and clamped); samples that fit are copied; a block
// reaching too far above its mean is moved down to the top, one reaching too far below up to the
// bottom; any other block is centred. The writer keeps the value's low bits.
template <typename Write>
void Fit(const std::int32_t* source, std::size_t count, const Target& target, Write write) {
    const Statistics s = Measure(source, count);
    const std::int64_t span = target.high - target.low;        // 255 or 65535
    const std::int64_t halfUp = target.high - target.centre;   // 127 or 32767
    const std::int64_t halfDown = target.low - target.centre;  // -128 or -32768
    if (s.mx - s.mn > span) {
        const double d = static_cast<double>(std::max(s.mx - s.mean, s.mean - s.mn));
        const double k = static_cast<double>(halfUp) / d;
        for (std::size_t i = 0; i < count; ++i) {
            const double scaled = static_cast<double>(source[i] - s.mean) * k;
            const std::int64_t v = RoundToInt(scaled) + target.centre;
            write(i, std::clamp(v, target.low, target.high));
        }
    } else if (s.mx <= target.high && s.mn >= target.low) {
        for (std::size_t i = 0; i < count; ++i) {
            write(i, source[i]);
        }
    } else if (s.mx - s.mean > halfUp) {
        for (std::size_t i = 0; i < count; ++i) {
            write(i, source[i] - (s.mx - target.high));
        }
    } else if (s.mn - s.mean < halfDown) {
        for (std::size_t i = 0; i < count; ++i) {
            write(i, source[i] - (s.mn - target.low));
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            write(i, source[i] - s.mean + target.centre);
        }
    }
}

}  // namespace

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
    std::uint8_t* out = m_pBuffer.get();
    switch (m_format.wBitsPerSample) {
        case 8:
            Fit(source, n, {0, 255, 128}, [out](std::size_t i, std::int64_t v) {
                out[i] = static_cast<std::uint8_t>(v & 0xFF);
            });
            break;
        case 16:
            Fit(source, n, {-32768, 32767, 0}, [out](std::size_t i, std::int64_t v) {
                const auto bits = static_cast<std::uint16_t>(v & 0xFFFF);
                out[2 * i] = static_cast<std::uint8_t>(bits & 0xFF);
                out[2 * i + 1] = static_cast<std::uint8_t>(bits >> 8);
            });
            break;
        default:
            // No sample is converted at this width; the buffer holds silence of zero bytes,
            // never what the memory held before.
            std::memset(out, 0, static_cast<std::size_t>(size));
            break;
    }
}

}  // namespace tavrel
