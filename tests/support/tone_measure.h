// What a recorded tone is, measured so that gaps do not move it: a capture on a busy machine
// may hold stretches of silence (holes the server filled, a late start) or lose a stretch, and
// a count of zero crossings or the RMS over the whole capture then reads low.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrel::testing {

// The frequency with the most energy between `lowHz` and `highHz`, to a fraction of a hertz:
// the power spectra of Hann-windowed blocks of 4096 samples (half overlapping) added up, the
// strongest bin refined between its neighbours. A gap or a jump in the tone spreads a little
// of its energy but leaves the peak where it is. 0 without samples.
double PeakFrequency(std::span<const std::int16_t> samples, double rate, double lowHz = 50.0,
                     double highHz = 4000.0);

// The level where the tone sounds: the median of the RMS of 20 ms blocks, which gaps in fewer
// than half of the blocks do not move. The RMS of all samples when there is less than a block.
double SteadyRms(std::span<const std::int16_t> samples, double rate);

// 16-bit little-endian samples of `bytes` [begin, end) (an odd last byte is left out).
std::vector<std::int16_t> Samples16(const std::uint8_t* bytes, std::size_t begin, std::size_t end);

}  // namespace tavrel::testing
