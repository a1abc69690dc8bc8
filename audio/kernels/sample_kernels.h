// The inner loops of sample fitting and mu-law, as one table per instruction set: the portable
// build and, where the processor has them, wider vector instructions. Every table gives the same
// bytes; only the speed differs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrel {

struct SampleRange {
    std::int32_t mn;
    std::int32_t mx;
    std::int64_t sum;  // exact: 2^31 values of at most 2^31 each fit 63 bits
};

struct SampleKernels {
    const char* name;
    // The smallest and largest of count >= 1 values and their sum.
    SampleRange (*measure)(const std::int32_t* source, std::size_t count);
    // Each value minus offset (modulo 2^32), its low 16 bits little-endian or its low 8 bits.
    void (*offset16)(const std::int32_t* source, std::size_t count, std::uint32_t offset,
                     std::uint8_t* out);
    void (*offset8)(const std::int32_t* source, std::size_t count, std::uint32_t offset,
                    std::uint8_t* out);
    // Each value's (x - mean) * k rounded half away from zero, plus the centre and clamped to
    // the width; mean is an integer and |x - mean| * k stays within the width's half range.
    void (*scale16)(const std::int32_t* source, std::size_t count, double mean, double k,
                    std::uint8_t* out);
    void (*scale8)(const std::int32_t* source, std::size_t count, double mean, double k,
                   std::uint8_t* out);
    // 16-bit little-endian PCM to mu-law and back.
    void (*encodeMuLaw)(const std::uint8_t* pcm, std::size_t count, std::uint8_t* out);
    void (*decodeMuLaw)(const std::uint8_t* codes, std::size_t count, std::uint8_t* pcm);
};

const SampleKernels& PortableSampleKernels();
// The vector table when it is built and this processor runs it, else nullptr.
const SampleKernels* VectorSampleKernels();
// The vector table where there is one, else the portable one; chosen once.
const SampleKernels& CurrentSampleKernels();

}  // namespace tavrel
