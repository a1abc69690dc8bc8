// The kernels for the instruction set the whole build targets.
#include <bit>
#include <cstring>

#include "sample_kernels.h"

namespace tavrel {
namespace portable_kernels {
namespace {
constexpr const char* kKernelSetName = "portable";
#include "sample_kernels_body.h"
}  // namespace
}  // namespace portable_kernels

const SampleKernels& PortableSampleKernels() {
    return portable_kernels::kKernels;
}

}  // namespace tavrel
