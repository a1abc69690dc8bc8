// On x86 the widest kernels the processor runs serve: AVX-512 (F, BW, VL, DQ), else AVX2. This
// file is built for the baseline instruction set, so the checks themselves run anywhere; they
// also see whether the system saves the wider registers.
#include "sample_kernels.h"

namespace tavrel {

const SampleKernels& Avx2SampleKernels();    // sample_kernels_avx2.cpp
const SampleKernels& Avx512SampleKernels();  // sample_kernels_avx512.cpp

namespace {

bool HasAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2") != 0;
    return supported;
}

bool HasAvx512() {
    static const bool supported =
        __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
        __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512dq") != 0;
    return supported;
}

}  // namespace

const SampleKernels* VectorSampleKernels() {
    if (HasAvx512()) {
        return &Avx512SampleKernels();
    }
    return HasAvx2() ? &Avx2SampleKernels() : nullptr;
}

std::vector<const SampleKernels*> RunnableSampleKernels() {
    std::vector<const SampleKernels*> all{&PortableSampleKernels()};
    if (HasAvx2()) {
        all.push_back(&Avx2SampleKernels());
    }
    if (HasAvx512()) {
        all.push_back(&Avx512SampleKernels());
    }
    return all;
}

}  // namespace tavrel
