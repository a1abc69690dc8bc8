// The kernels compiled for AVX2 (this file alone is built with -mavx2). Nothing here runs before
// sample_kernels_x86.cpp has seen that the processor has AVX2.
#include <bit>
#include <cstring>

#include "sample_kernels.h"

namespace tavrel {
namespace avx2_kernels {
namespace {
constexpr const char* kKernelSetName = "avx2";
#include "sample_kernels_body.h"
}  // namespace
}  // namespace avx2_kernels

const SampleKernels& Avx2SampleKernels() {
    return avx2_kernels::kKernels;
}

}  // namespace tavrel
