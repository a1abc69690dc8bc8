/*
 * Measures the pitch and level of a captured tone from many short blocks instead of the capture as
 * a whole. PeakFrequency windows each block, transforms it with Fft and adds up the power spectra
 * before it looks for the peak. SteadyRms takes BlockRms of each block and picks the median.
 * Samples16 turns raw bytes into the samples that both take.
 */
#include "tone_measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace tavrel::testing {
namespace {

// Fft needs a power of two. The size also sets the bin width: at 44100 Hz a bin is about 10.77 Hz.
constexpr std::size_t kBlock = 4096;

// In place, radix 2; the size a power of two.
void Fft(std::vector<std::complex<double>>& values) {
    const std::size_t n = values.size();
    // Puts the values in bit-reversed order, with j counting as i does but from the top bit down.
    // For n = 8, 1 changes places with 4 and 3 with 6; the test i < j keeps a pair from being
    // swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j |= bit;
        if (i < j) {
            std::swap(values[i], values[j]);
        }
    }
    // Each pass joins neighbouring transforms of half the length into one of the full length,
    // until one covers all n values.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = values[start + k];
                const std::complex<double> odd = values[start + k + length / 2] * w;
                values[start + k] = even + odd;
                values[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

double BlockRms(std::span<const std::int16_t> samples) {
    double sum = 0;
    for (const std::int16_t s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace

double PeakFrequency(std::span<const std::int16_t> samples, double rate, double lowHz,
                     double highHz) {
    if (samples.empty()) {
        return 0.0;
    }
    // A capture shorter than a block is one block, padded with silence.
    const std::size_t length = std::min(samples.size(), kBlock);
    std::vector<double> window(length);
    for (std::size_t i = 0; i < length; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                         static_cast<double>(length));
    }
    std::vector<double> power(kBlock / 2 + 1, 0.0);
    std::vector<std::complex<double>> block(kBlock);
    // A single sample would make the hop 0 and the loop endless, hence the minimum of 1.
    const std::size_t hop = std::max<std::size_t>(1, length / 2);
    // A tail that does not fill a block is not measured: 10000 samples give blocks at 0, 2048 and
    // 4096.
    for (std::size_t start = 0; start + length <= samples.size(); start += hop) {
        std::fill(block.begin(), block.end(), std::complex<double>());
        for (std::size_t i = 0; i < length; ++i) {
            block[i] = window[i] * samples[start + i];
        }
        Fft(block);
        for (std::size_t bin = 0; bin < power.size(); ++bin) {
            // Adding power drops the phase, so blocks on either side of a jump in the tone cannot
            // cancel each other.
            power[bin] += std::norm(block[bin]);
        }
    }
    const double binHz = rate / static_cast<double>(kBlock);
    // The limits keep a bin on both sides of the peak for the refinement below. At 44100 Hz the
    // default range gives bins 4 to 372.
    const auto first = std::max<std::size_t>(1, static_cast<std::size_t>(lowHz / binHz));
    const auto last = std::min(power.size() - 2, static_cast<std::size_t>(highHz / binHz) + 1);
    std::size_t peak = first;
    for (std::size_t bin = first; bin <= last; ++bin) {
        if (power[bin] > power[peak]) {
            peak = bin;
        }
    }
    // The vertex of the parabola through the peak's logarithm and its neighbours'.
    const double a = std::log(power[peak - 1] + 1e-9);
    const double b = std::log(power[peak] + 1e-9);
    const double c = std::log(power[peak + 1] + 1e-9);
    const double bend = a - 2.0 * b + c;
    // Logarithms 1, 3, 2 give a bend of -3 and an offset of 1/6 bin towards the higher neighbour.
    // Without a downward bend, as in pure silence, the bin's own frequency stands.
    const double offset = bend < 0 ? 0.5 * (a - c) / bend : 0.0;
    return (static_cast<double>(peak) + offset) * binHz;
}

double SteadyRms(std::span<const std::int16_t> samples, double rate) {
    const auto block = static_cast<std::size_t>(rate * 0.02);
    if (block == 0 || samples.size() < block) {
        return BlockRms(samples);
    }
    std::vector<double> levels;
    for (std::size_t start = 0; start + block <= samples.size(); start += block) {
        levels.push_back(BlockRms(samples.subspan(start, block)));
    }
    // With an even count this is the upper of the two middle levels: index 2 of 4.
    const auto middle = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2);
    std::nth_element(levels.begin(), middle, levels.end());
    return *middle;
}

std::vector<std::int16_t> Samples16(const std::uint8_t* bytes, std::size_t begin, std::size_t end) {
    std::vector<std::int16_t> samples;
    // Both bytes of a pair must lie before end: the range 0 to 5 gives samples at 0 and 2.
    for (std::size_t offset = begin; offset + 1 < end; offset += 2) {
        samples.push_back(static_cast<std::int16_t>(
            static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8))));
    }
    return samples;
}

}  // namespace tavrel::testing
