#include "script_stack.h"

#include <algorithm>

#include <pthread.h>

namespace tavrel::script {

namespace {

constexpr std::size_t kFallback = std::size_t{2} << 20;
constexpr std::size_t kLargest = std::size_t{128} << 20;

// The lowest address and the size of the calling thread's stack; false when not known.
bool ThreadStack(const char*& lowest, std::size_t& size) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return false;
    }
    void* address = nullptr;
    const bool known = pthread_attr_getstack(&attributes, &address, &size) == 0 && size > 0;
    pthread_attr_destroy(&attributes);
    lowest = static_cast<const char*>(address);
    return known;
}

}  // namespace

std::size_t StackSize() {
    const char* lowest = nullptr;
    std::size_t size = 0;
    return ThreadStack(lowest, size) ? std::min(size, kLargest) : kFallback;
}

std::size_t StackRoomBelow(const void* here) {
    const char* lowest = nullptr;
    std::size_t size = 0;
    const char* from = static_cast<const char*>(here);
    if (!ThreadStack(lowest, size) || from <= lowest || from > lowest + size) {
        return StackSize();
    }
    return std::min(static_cast<std::size_t>(from - lowest), kLargest);
}

}  // namespace tavrel::script
