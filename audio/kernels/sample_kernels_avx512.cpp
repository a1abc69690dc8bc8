// The kernels compiled for AVX-512 (this file alone is built with -mavx512f, bw, vl and dq, in
// 512-bit vectors). Nothing here runs before sample_kernels_x86.cpp has seen that the processor
// and the system have them.
//
// The compiler's loops serve for offsets and mu-law encoding; statistics, scaling and mu-law
// decoding are written out, each finishing its last partial vector with the compiled loop.
#include <immintrin.h>

#include <bit>
#include <cstring>

#include "sample_kernels.h"

namespace tavrel {
namespace avx512_kernels {
namespace {
#include "sample_kernels_body.h"

// The smallest and largest value and the sum, 32 values a step in two sets of accumulators so
// that no step waits for the one before, in blocks of kNarrowBlock values. While every value so
// far lies within +-2^25 the values are added as they are: a block gives each 32-bit lane at
// most 32 of them, below 2^30 in size. The first block that reaches further is summed again,
// and every later one, as the blocked sum of the compiled Measure (high and low halves apart).
constexpr std::size_t kNarrowBlock = 1024;

inline __m512i WidenedSum(__m512i lanes) {
    return _mm512_add_epi64(_mm512_cvtepi32_epi64(_mm512_castsi512_si256(lanes)),
                            _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(lanes, 1)));
}

SampleRange MeasureWide(const std::int32_t* source, std::size_t count) {
    constexpr std::size_t kStep = 32;
    const std::size_t whole = count - count % kStep;
    if (whole == 0) {
        return Measure(source, count);
    }
    const __m512i lowMask = _mm512_set1_epi32(0xFFFF);
    const __m512i narrowTop = _mm512_set1_epi32(1 << 25);
    const __m512i narrowBottom = _mm512_set1_epi32(-(1 << 25));
    __m512i mn0 = _mm512_loadu_si512(source);
    __m512i mx0 = mn0;
    __m512i mn1 = mn0;
    __m512i mx1 = mn0;
    __m512i sums = _mm512_setzero_si512();  // 64-bit lanes
    std::int64_t sum = 0;
    bool narrow = true;
    for (std::size_t start = 0; start < whole; start += kNarrowBlock) {
        const std::size_t end = whole - start > kNarrowBlock ? start + kNarrowBlock : whole;
        if (narrow) {
            __m512i direct0 = _mm512_setzero_si512();
            __m512i direct1 = _mm512_setzero_si512();
            for (std::size_t i = start; i < end; i += kStep) {
                const __m512i a = _mm512_loadu_si512(source + i);
                const __m512i b = _mm512_loadu_si512(source + i + 16);
                mn0 = _mm512_min_epi32(mn0, a);
                mx0 = _mm512_max_epi32(mx0, a);
                mn1 = _mm512_min_epi32(mn1, b);
                mx1 = _mm512_max_epi32(mx1, b);
                direct0 = _mm512_add_epi32(direct0, a);
                direct1 = _mm512_add_epi32(direct1, b);
            }
            const __mmask16 wide =
                _mm512_cmpge_epi32_mask(_mm512_max_epi32(mx0, mx1), narrowTop) |
                _mm512_cmple_epi32_mask(_mm512_min_epi32(mn0, mn1), narrowBottom);
            if (wide == 0) {
                sums = _mm512_add_epi64(sums,
                                        _mm512_add_epi64(WidenedSum(direct0), WidenedSum(direct1)));
                continue;
            }
            narrow = false;
        }
        __m512i high0 = _mm512_setzero_si512();
        __m512i high1 = _mm512_setzero_si512();
        __m512i low0 = _mm512_setzero_si512();
        __m512i low1 = _mm512_setzero_si512();
        for (std::size_t i = start; i < end; i += kStep) {
            const __m512i a = _mm512_loadu_si512(source + i);
            const __m512i b = _mm512_loadu_si512(source + i + 16);
            mn0 = _mm512_min_epi32(mn0, a);
            mx0 = _mm512_max_epi32(mx0, a);
            mn1 = _mm512_min_epi32(mn1, b);
            mx1 = _mm512_max_epi32(mx1, b);
            high0 = _mm512_add_epi32(high0, _mm512_srai_epi32(a, 16));
            high1 = _mm512_add_epi32(high1, _mm512_srai_epi32(b, 16));
            low0 = _mm512_add_epi32(low0, _mm512_and_si512(a, lowMask));
            low1 = _mm512_add_epi32(low1, _mm512_and_si512(b, lowMask));
        }
        // A block's values give high halves of at most 2^25 in size and low halves below 2^26
        // in all: exact in 32 bits, lane by lane and added up.
        const std::int64_t high = _mm512_reduce_add_epi32(_mm512_add_epi32(high0, high1));
        const auto low =
            static_cast<std::uint32_t>(_mm512_reduce_add_epi32(_mm512_add_epi32(low0, low1)));
        sum += high * 65536 + low;
    }
    SampleRange range{_mm512_reduce_min_epi32(_mm512_min_epi32(mn0, mn1)),
                      _mm512_reduce_max_epi32(_mm512_max_epi32(mx0, mx1)),
                      sum + _mm512_reduce_add_epi64(sums)};
    if (whole < count) {
        const SampleRange rest = Measure(source + whole, count - whole);
        range.mn = rest.mn < range.mn ? rest.mn : range.mn;
        range.mx = rest.mx > range.mx ? rest.mx : range.mx;
        range.sum += rest.sum;
    }
    return range;
}

// RoundScaled((x - mean) * k) of 16 values in 32-bit lanes, in the same double operations: the
// exact difference, one rounded product, the half toward the value's sign added (one more
// rounding) and truncation. The half takes the product's sign bit: +0 gets +0.5 where the plain
// code adds -0.5, and both truncate to 0.
inline __m512i ScaleSixteen(const std::int32_t* source, __m512d mean, __m512d k) {
    const __m512i signBit = _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ull));
    const __m512i half = _mm512_castpd_si512(_mm512_set1_pd(0.5));
    auto eight = [&](const std::int32_t* p) {
        const __m512d x =
            _mm512_cvtepi32_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        const __m512d v = _mm512_mul_pd(_mm512_sub_pd(x, mean), k);
        // (v & sign) | 0.5
        const __m512d signedHalf = _mm512_castsi512_pd(
            _mm512_ternarylogic_epi64(_mm512_castpd_si512(v), signBit, half, 0xEA));
        return _mm512_cvttpd_epi32(_mm512_add_pd(v, signedHalf));
    };
    return _mm512_inserti64x4(_mm512_castsi256_si512(eight(source)), eight(source + 8), 1);
}

void Scale16Wide(const std::int32_t* source, std::size_t count, double mean, double k,
                 std::uint8_t* out) {
    const __m512d meanVector = _mm512_set1_pd(mean);
    const __m512d kVector = _mm512_set1_pd(k);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        // Narrowing with signed saturation is the clamp to -32768..32767.
        const __m256i packed =
            _mm512_cvtsepi32_epi16(ScaleSixteen(source + i, meanVector, kVector));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), packed);
    }
    Scale16(source + i, count - i, mean, k, out + 2 * i);
}

void Scale8Wide(const std::int32_t* source, std::size_t count, double mean, double k,
                std::uint8_t* out) {
    const __m512d meanVector = _mm512_set1_pd(mean);
    const __m512d kVector = _mm512_set1_pd(k);
    const __m512i centre = _mm512_set1_epi32(128);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i top = _mm512_set1_epi32(255);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m512i r = _mm512_add_epi32(ScaleSixteen(source + i, meanVector, kVector), centre);
        r = _mm512_min_epi32(_mm512_max_epi32(r, zero), top);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm512_cvtepi32_epi8(r));
    }
    Scale8(source + i, count - i, mean, k, out + i);
}

// DecodeMuLaw's magnitude (8m + 132) * 2^e - 132 as a shift per 16-bit lane, 32 codes a step.
void DecodeMuLawWide(const std::uint8_t* codes, std::size_t count, std::uint8_t* pcm) {
    const __m512i allOnes = _mm512_set1_epi16(0xFF);
    const __m512i seven = _mm512_set1_epi16(7);
    const __m512i fifteen = _mm512_set1_epi16(15);
    const __m512i bias = _mm512_set1_epi16(132);
    const __m512i signBit = _mm512_set1_epi16(0x80);
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m512i u = _mm512_xor_si512(
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + i))),
            allOnes);
        const __m512i exponent = _mm512_and_si512(_mm512_srli_epi16(u, 4), seven);
        const __m512i base =
            _mm512_add_epi16(_mm512_slli_epi16(_mm512_and_si512(u, fifteen), 3), bias);
        const __m512i magnitude = _mm512_sub_epi16(_mm512_sllv_epi16(base, exponent), bias);
        const __mmask32 negative = _mm512_test_epi16_mask(u, signBit);
        const __m512i value =
            _mm512_mask_sub_epi16(magnitude, negative, _mm512_setzero_si512(), magnitude);
        _mm512_storeu_si512(pcm + 2 * i, value);
    }
    DecodeMuLaw(codes + i, count - i, pcm + 2 * i);
}

// The written-out loops store little-endian lanes as they are: on x86 that is the format.
static_assert(kLittleEndian);

constexpr SampleKernels kKernels = {
    "avx512",   MeasureWide, Offset16,    Offset8,         Scale16Wide,
    Scale8Wide, Widen16,     EncodeMuLaw, DecodeMuLawWide,
};
}  // namespace
}  // namespace avx512_kernels

const SampleKernels& Avx512SampleKernels() {
    return avx512_kernels::kKernels;
}

}  // namespace tavrel
