// Allocation of the engine's byte arrays without exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace tavrel {

// Null when the memory cannot be had. A size of 0 gives a valid, empty array.
inline std::unique_ptr<std::uint8_t[]> AllocateBytes(std::size_t size) {
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]);
}

// A count as a size: a negative count counts as 0.
inline std::size_t CountToSize(int count) {
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

}  // namespace tavrel
