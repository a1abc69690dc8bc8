// The loops of SampleKernels, written for the compiler's vectoriser: no branch per sample, no
// table look-up. Included inside a namespace by each instruction set's file, so it includes
// nothing and calls no inline function of a header (an inline function compiled for wider
// instructions could be the one the linker keeps for the portable callers too).
// Needs <cstring> (memcpy), <bit> (std::endian) and sample_kernels.h included before.

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

inline void Store16(std::uint8_t* out, std::uint16_t bits) {
    if constexpr (kLittleEndian) {
        std::memcpy(out, &bits, 2);
    } else {
        out[0] = static_cast<std::uint8_t>(bits & 0xFF);
        out[1] = static_cast<std::uint8_t>(bits >> 8);
    }
}

inline std::uint16_t Load16(const std::uint8_t* in) {
    if constexpr (kLittleEndian) {
        std::uint16_t bits;
        std::memcpy(&bits, in, 2);
        return bits;
    } else {
        return static_cast<std::uint16_t>(in[0] | in[1] << 8);
    }
}

inline std::uint32_t FloatBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The sum in blocks: per block the high halves (arithmetic shift, at most 2^15 in size) and the
// low halves (at most 2^16 - 1) each stay below 2^31 in 32-bit lanes, which the vectoriser
// handles at twice the width of 64-bit sums.
constexpr std::size_t kSumBlock = 16384;

SampleRange Measure(const std::int32_t* source, std::size_t count) {
    std::int32_t mn = source[0];
    std::int32_t mx = source[0];
    std::int64_t sum = 0;
    for (std::size_t start = 0; start < count; start += kSumBlock) {
        const std::size_t end = count - start > kSumBlock ? start + kSumBlock : count;
        std::int32_t high = 0;
        std::uint32_t low = 0;
        for (std::size_t i = start; i < end; ++i) {
            const std::int32_t x = source[i];
            mn = x < mn ? x : mn;
            mx = x > mx ? x : mx;
            high += x >> 16;
            low += static_cast<std::uint32_t>(x) & 0xFFFFu;
        }
        sum += static_cast<std::int64_t>(high) * 65536 + low;
    }
    return {mn, mx, sum};
}

void Offset16(const std::int32_t* source, std::size_t count, std::uint32_t offset,
              std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        Store16(out + 2 * i,
                static_cast<std::uint16_t>(static_cast<std::uint32_t>(source[i]) - offset));
    }
}

void Offset8(const std::int32_t* source, std::size_t count, std::uint32_t offset,
             std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(source[i]) - offset);
    }
}

// RoundToInt of a value well inside the 32-bit range: adding the half toward the value's sign
// and converting truncates toward zero exactly as RoundToInt's trunc does (0 and -0 give 0).
inline std::int32_t RoundScaled(double v) {
    return static_cast<std::int32_t>(v + (v > 0.0 ? 0.5 : -0.5));
}

// (double)x - mean is the exact difference (both are integers below 2^33), as the plain
// computation's 64-bit difference converted to double is.
void Scale16(const std::int32_t* source, std::size_t count, double mean, double k,
             std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t r = RoundScaled((static_cast<double>(source[i]) - mean) * k);
        r = r < -32768 ? -32768 : r;
        r = r > 32767 ? 32767 : r;
        Store16(out + 2 * i, static_cast<std::uint16_t>(r));
    }
}

void Scale8(const std::int32_t* source, std::size_t count, double mean, double k,
            std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t r = RoundScaled((static_cast<double>(source[i]) - mean) * k) + 128;
        r = r < 0 ? 0 : r;
        r = r > 255 ? 255 : r;
        out[i] = static_cast<std::uint8_t>(r);
    }
}

// The biased magnitude (132 to 32767) is exact as a float; its exponent field less 7 is the
// segment and the next four bits are the mantissa: both at once are bits 19 up, less 134 << 4.
void EncodeMuLaw(const std::uint8_t* pcm, std::size_t count, std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t value = static_cast<std::int16_t>(Load16(pcm + 2 * i));
        const std::uint32_t sign = value < 0 ? 0x80u : 0u;
        std::int32_t magnitude = value < 0 ? -value : value;
        magnitude = magnitude > 32635 ? 32635 : magnitude;
        const float biased = static_cast<float>(magnitude + 132);
        const std::uint32_t segmentAndMantissa = (FloatBits(biased) >> 19) - (134u << 4);
        out[i] = static_cast<std::uint8_t>(~(sign | segmentAndMantissa));
    }
}

// The magnitude is (8m + 132) * 2^e - 132, all in 16 bits; 2^e is the product of one factor
// per bit of e (2, 4 and 16 or 1), which the vectoriser keeps in 16-bit lanes.
void DecodeMuLaw(const std::uint8_t* codes, std::size_t count, std::uint8_t* pcm) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t u = static_cast<std::uint8_t>(~codes[i]);
        const auto times2 = static_cast<std::uint16_t>(1 + ((u >> 4) & 1));
        const auto times4 = static_cast<std::uint16_t>(1 + 3 * ((u >> 5) & 1));
        const auto times16 = static_cast<std::uint16_t>(1 + 15 * ((u >> 6) & 1));
        const auto power = static_cast<std::uint16_t>(times2 * times4 * times16);
        const auto base = static_cast<std::uint16_t>(((u & 15) << 3) + 132);
        const auto magnitude = static_cast<std::uint16_t>(base * power - 132);
        const auto negative = static_cast<std::uint16_t>(0 - (u >> 7));
        Store16(pcm + 2 * i, static_cast<std::uint16_t>((magnitude ^ negative) - negative));
    }
}

constexpr SampleKernels kKernels = {
    kKernelSetName, Measure, Offset16, Offset8, Scale16, Scale8, EncodeMuLaw, DecodeMuLaw,
};
