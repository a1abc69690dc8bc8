// The kernels compiled for AVX2 (this file alone is built with -mavx2). Nothing here runs before
// sample_kernels_x86.cpp has seen that the processor has AVX2.
#include <bit>
#include <cstring>

#include "sample_kernels.h"

namespace tavrel {
namespace avx2_kernels {
namespace {
#include "sample_kernels_body.h"
constexpr SampleKernels kKernels = {
    "avx2", Measure, Offset16, Offset8, Scale16, Scale8, Widen16, EncodeMuLaw, DecodeMuLaw,
};
}  // namespace
}  // namespace avx2_kernels

const SampleKernels& Avx2SampleKernels() {
    return avx2_kernels::kKernels;
}

}  // namespace tavrel
