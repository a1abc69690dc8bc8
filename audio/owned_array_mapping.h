// The platform's memory mappings for large owned arrays (owned_array.h).
#pragma once

#include <cstddef>

namespace tavrel::memory {

// Zeroed memory of at least `size` bytes mapped on its own, or null; `mapped` receives what
// Unmap must be given. `writtenAtOnce`: the caller fills it now (not a page at a time later).
void* MapZeroed(std::size_t size, bool writtenAtOnce, std::size_t& mapped) noexcept;
void Unmap(void* memory, std::size_t mapped) noexcept;

}  // namespace tavrel::memory
