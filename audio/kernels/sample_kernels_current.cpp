#include "sample_kernels.h"

#include <atomic>
#include <cstring>

namespace tavrel {

namespace {

// Set only by a benchmark that measures a narrower table; the product never sets it.
std::atomic<const SampleKernels*> g_chosen{nullptr};

}  // namespace

bool ChooseSampleKernels(const char* name) {
    for (const SampleKernels* kernels : RunnableSampleKernels()) {
        if (std::strcmp(kernels->name, name) == 0) {
            g_chosen.store(kernels, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

const SampleKernels& CurrentSampleKernels() {
    if (const SampleKernels* chosen = g_chosen.load(std::memory_order_relaxed)) {
        return *chosen;
    }
    static const SampleKernels& current =
        VectorSampleKernels() != nullptr ? *VectorSampleKernels() : PortableSampleKernels();
    return current;
}

}  // namespace tavrel
