// VirtualAlloc: committed pages, zeroed by the system when first touched, returned with
// VirtualFree. (Large pages need a privilege a user does not have.)
#include <windows.h>

#include "owned_array.h"
#include "owned_array_mapping.h"

namespace tavrel::memory {

void ChooseMapping(Mapping /*mapping*/) noexcept {}

void* MapZeroed(std::size_t size, bool /*writtenAtOnce*/, std::size_t& mapped) noexcept {
    mapped = size;
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void Unmap(void* memory, std::size_t /*mapped*/) noexcept {
    VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace tavrel::memory
