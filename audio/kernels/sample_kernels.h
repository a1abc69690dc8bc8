// The inner loops of sample fitting and mu-law, as one table per instruction set: the portable
// build and, where the processor has them, wider vector instructions. Every table gives the same
// bytes; only the speed differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
    // 16-bit little-endian PCM as 32-bit samples.
    void (*widen16)(const std::uint8_t* pcm, std::size_t count, std::int32_t* out);
    // 16-bit little-endian PCM to mu-law and back.
    void (*encodeMuLaw)(const std::uint8_t* pcm, std::size_t count, std::uint8_t* out);
    void (*decodeMuLaw)(const std::uint8_t* codes, std::size_t count, std::uint8_t* pcm);
};

const SampleKernels& PortableSampleKernels();
// The widest vector table that is built and that this processor runs, else nullptr.
const SampleKernels* VectorSampleKernels();
// Every table this build has and this processor runs, the portable one first: the tests compare
// them all.
std::vector<const SampleKernels*> RunnableSampleKernels();
// The vector table where there is one, else the portable one; chosen once.
const SampleKernels& CurrentSampleKernels();
// For benchmarks only: makes CurrentSampleKernels the runnable table of this name ("portable",
// "avx2", "avx512"), so that each instruction set can be measured on one machine. False, and
// nothing changed, when this build or processor has no such table.
bool ChooseSampleKernels(const char* name);

}  // namespace tavrel
