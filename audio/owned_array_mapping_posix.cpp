// mmap, with MADV_HUGEPAGE on a 2 MiB aligned range where the kernel offers transparent huge
// pages ("always" or "madvise"): the first write into each 2 MiB then faults once instead of
// 512 times.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "owned_array_mapping.h"

namespace tavrel::memory {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

bool HugePagesOffered() {
    static const bool offered = [] {
        std::FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
        if (file == nullptr) {
            return false;
        }
        char text[128] = {};
        const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        text[got] = '\0';
        return std::strstr(text, "[always]") != nullptr ||
               std::strstr(text, "[madvise]") != nullptr;
    }();
    return offered;
}

std::size_t RoundUp(std::size_t size, std::size_t unit) {
    return (size + unit - 1) / unit * unit;
}

void* Map(std::size_t size) {
    void* memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

}  // namespace

void* MapZeroed(std::size_t size, std::size_t& mapped) noexcept {
    if (size == 0 || size > (static_cast<std::size_t>(-1) >> 2)) {
        return nullptr;
    }
    if (!HugePagesOffered()) {
        mapped = RoundUp(size, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
        return Map(mapped);
    }
    // Whole huge pages on a huge page boundary: map one more and trim both ends.
    mapped = RoundUp(size, kHugePage);
    auto* wide = static_cast<std::uint8_t*>(Map(mapped + kHugePage));
    if (wide == nullptr) {
        return nullptr;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(wide);
    const std::size_t head = RoundUp(address, kHugePage) - address;
    if (head > 0) {
        ::munmap(wide, head);
    }
    if (kHugePage - head > 0) {
        ::munmap(wide + head + mapped, kHugePage - head);
    }
    std::uint8_t* memory = wide + head;
    ::madvise(memory, mapped, MADV_HUGEPAGE);  // a refusal leaves ordinary pages
    return memory;
}

void Unmap(void* memory, std::size_t mapped) noexcept {
    ::munmap(memory, mapped);
}

}  // namespace tavrel::memory
