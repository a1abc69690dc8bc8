// The kernels for the instruction set the whole build targets.
#include <bit>
#include <cstring>

#include "sample_kernels.h"

namespace tavrel {
namespace portable_kernels {
namespace {
#include "sample_kernels_body.h"
constexpr SampleKernels kKernels = {
    "portable", Measure, Offset16, Offset8, Scale16, Scale8, Widen16, EncodeMuLaw, DecodeMuLaw,
};
}  // namespace
}  // namespace portable_kernels

const SampleKernels& PortableSampleKernels() {
    return portable_kernels::kKernels;
}

}  // namespace tavrel
