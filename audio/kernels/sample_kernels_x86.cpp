// On x86 the AVX2 kernels serve where the processor has AVX2. This file is built for the
// baseline instruction set, so the check itself runs anywhere.
#include "sample_kernels.h"

namespace tavrel {

const SampleKernels& Avx2SampleKernels();  // sample_kernels_avx2.cpp

const SampleKernels* VectorSampleKernels() {
    static const bool supported = __builtin_cpu_supports("avx2") != 0;
    return supported ? &Avx2SampleKernels() : nullptr;
}

}  // namespace tavrel
