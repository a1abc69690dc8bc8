/*
 * Converts between 16-bit linear PCM and 8-bit mu-law. The two scalar functions work on one sample
 * in integer arithmetic; the buffer functions hand the work to the kernels that
 * CurrentSampleKernels picks, except that on a big-endian machine Pcm16ToMuLaw loops over
 * LinearToMuLaw. Counts are samples, so a PCM buffer holds twice as many bytes.
 */
#include "mulaw.h"

#include <array>
#include <bit>

#include "byte_buffer.h"
#include "sample_kernels.h"

namespace tavrel {
namespace {

constexpr int kBias = 132;
// The clip plus the bias is 32767, so magnitude >> 7 stays within the table's 0 to 255.
constexpr int kClip = 32635;

// Position of the highest set bit of each value 0..255 (entry 0 is 0).
constexpr std::array<std::uint8_t, 256> MakeExponentTable() {
    std::array<std::uint8_t, 256> table{};
    for (int q = 1; q < 256; ++q) {
        std::uint8_t e = 0;
        while ((q >> (e + 1)) != 0) {
            ++e;
        }
        table[static_cast<std::size_t>(q)] = e;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kExponent = MakeExponentTable();

}  // namespace

// Equal to (8m + 132) * 2^e - 132. Code 0x80 inverts to 0x7F: exponent 7, mantissa 15, so 132 *
// 127 + (15 << 10) = 32124.
std::int16_t MuLawToLinear(std::uint8_t code) {
    const unsigned u = static_cast<std::uint8_t>(~code);
    const unsigned exponent = (u >> 4) & 7u;
    const unsigned mantissa = u & 15u;
    const int magnitude =
        static_cast<int>(kBias * ((1u << exponent) - 1u) + (mantissa << (exponent + 3)));
    return static_cast<std::int16_t>((u & 0x80u) != 0 ? -magnitude : magnitude);
}

std::uint8_t LinearToMuLaw(std::int16_t sample) {
    const int value = sample;
    const unsigned sign = value < 0 ? 0x80u : 0u;
    int magnitude = value < 0 ? -value : value;
    if (magnitude > kClip) {
        magnitude = kClip;
    }
    magnitude += kBias;
    // Sample 1000: 1132 >> 7 is 8, exponent 3; 1132 >> 6 is 17, mantissa 1; the code is ~0x31 =
    // 0xCE.
    const unsigned exponent = kExponent[static_cast<std::size_t>(magnitude >> 7)];
    const unsigned mantissa = (static_cast<unsigned>(magnitude) >> (exponent + 3)) & 15u;
    return static_cast<std::uint8_t>(~(sign | exponent << 4 | mantissa));
}

void Pcm16ToMuLaw(std::uint8_t* destination, const std::int16_t* source, int count) {
    if constexpr (std::endian::native == std::endian::little) {
        // The samples' own bytes are the little-endian PCM the kernel reads.
        CurrentSampleKernels().encodeMuLaw(reinterpret_cast<const std::uint8_t*>(source),
                                           CountToSize(count), destination);
    } else {
        for (int i = 0; i < count; ++i) {
            destination[i] = LinearToMuLaw(source[i]);
        }
    }
}

void Pcm16LeToMuLaw(std::uint8_t* destination, const std::uint8_t* source, int count) {
    CurrentSampleKernels().encodeMuLaw(source, CountToSize(count), destination);
}

void MuLawToPcm16Le(std::uint8_t* destination, const std::uint8_t* source, int count) {
    CurrentSampleKernels().decodeMuLaw(source, CountToSize(count), destination);
}

}  // namespace tavrel
