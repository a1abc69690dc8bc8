/*
 * The first call picks vector kernels if present, else portable, for good.
 */
#include "sample_kernels.h"

namespace tavrel {

const SampleKernels& CurrentSampleKernels() {
    static const SampleKernels& current =
        VectorSampleKernels() != nullptr ? *VectorSampleKernels() : PortableSampleKernels();
    return current;
}

}  // namespace tavrel
