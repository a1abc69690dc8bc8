// Allocation of the engine's byte arrays without exceptions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wave_audio.h"

namespace tavrel {

// Null when the memory cannot be had. A size of 0 gives a valid, empty array.
inline ByteArray AllocateBytes(std::size_t size) {
    return ByteArray::Make(size);
}

// The same, all bytes zero.
inline ByteArray AllocateZeroedBytes(std::size_t size) {
    return ByteArray::Make(size, true);
}

// A count as a size: a negative count counts as 0.
inline std::size_t CountToSize(int count) {
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

}  // namespace tavrel
