// The heap half of the owned arrays and their count; the mapping is the platform's.
#include <cstdlib>

#include "owned_array.h"
#include "owned_array_mapping.h"

namespace tavrel::memory {
namespace {

std::atomic<std::size_t> g_held{0};

}  // namespace

void* Allocate(std::size_t size, bool zeroed, std::size_t& mapped) noexcept {
    mapped = 0;
    if (size >= kLargeArray) {
        if (void* memory = MapZeroed(size, !zeroed, mapped)) {
            return memory;
        }
        mapped = 0;
    }
    const std::size_t bytes = size == 0 ? 1 : size;
    return zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
}

void Release(void* memory, std::size_t mapped) noexcept {
    if (mapped != 0) {
        Unmap(memory, mapped);
    } else {
        std::free(memory);
    }
}

std::size_t BytesHeld() noexcept {
    return g_held.load(std::memory_order_relaxed);
}

void CountHeld(std::ptrdiff_t bytes) noexcept {
    g_held.fetch_add(static_cast<std::size_t>(bytes), std::memory_order_relaxed);
}

}  // namespace tavrel::memory
