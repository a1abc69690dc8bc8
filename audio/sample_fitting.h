// Sample fitting with a chosen kernel table, for SetSamples and for the tests that compare the
// tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrel {

struct SampleKernels;

// Writes count samples fitted to bits (8 or 16; any other width writes nothing) into out.
void FitSamples(const SampleKernels& kernels, const std::int32_t* source, std::size_t count,
                int bits, std::uint8_t* out);

}  // namespace tavrel
