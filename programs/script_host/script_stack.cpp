#include "script_stack.h"

#include <algorithm>

#include <pthread.h>

namespace tavrel::script {

std::size_t StackSize() {
    constexpr std::size_t kFallback = std::size_t{2} << 20;
    constexpr std::size_t kLargest = std::size_t{128} << 20;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return kFallback;
    }
    void* address = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &address, &size) == 0 && size > 0;
    pthread_attr_destroy(&attributes);
    return known ? std::min(size, kLargest) : kFallback;
}

}  // namespace tavrel::script
