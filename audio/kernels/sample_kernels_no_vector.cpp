// No vector kernels on this processor family: the portable ones serve.
#include "sample_kernels.h"

namespace tavrel {

const SampleKernels* VectorSampleKernels() {
    return nullptr;
}

}  // namespace tavrel
