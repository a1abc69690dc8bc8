// mmap. Transparent huge pages (MADV_HUGEPAGE on a 2 MiB aligned range), where the kernel
// offers them ("always" or "madvise"), turn 512 faults into one: the arrays of a 30-second
// StopRecord cost 0.2-0.5 ms instead of 2.1-3.4 ms in 4 KiB pages, with or without
// MAP_POPULATE (bench/array-mapping). On a virtual machine the first huge page taken from guest
// memory never used before can cost milliseconds (the host backs it then), whatever the defrag
// setting; later ones do not. Without huge pages, an array its maker writes at once is mapped
// with MAP_POPULATE (its pages in one pass of the kernel instead of a fault each); a zeroed
// array (a capture buffer, filled a page at a time later) is left to fault as it fills.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "owned_array.h"
#include "owned_array_mapping.h"

namespace tavrel::memory {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::atomic<Mapping> g_mapping{Mapping::Chosen};

// The bracketed word of a transparent_hugepage setting, or "" where there is none.
std::string_view ThpSetting(const char* path, char (&text)[128]) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return {};
    }
    const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[got] = '\0';
    const char* open = std::strchr(text, '[');
    const char* close = open != nullptr ? std::strchr(open, ']') : nullptr;
    if (close == nullptr) {
        return {};
    }
    return {open + 1, static_cast<std::size_t>(close - open - 1)};
}

Mapping ChosenForThisKernel() {
    static const Mapping chosen = [] {
        char enabled[128] = {};
        const std::string_view offered =
            ThpSetting("/sys/kernel/mm/transparent_hugepage/enabled", enabled);
        return offered == "always" || offered == "madvise" ? Mapping::HugePages
                                                           : Mapping::PagesPrefaulted;
    }();
    return chosen;
}

std::size_t RoundUp(std::size_t size, std::size_t unit) {
    return (size + unit - 1) / unit * unit;
}

void* Map(std::size_t size, int flags) {
    void* memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void* MapHugePages(std::size_t size, std::size_t& mapped) {
    // Whole huge pages on a huge page boundary: map one more and trim both ends.
    mapped = RoundUp(size, kHugePage);
    auto* wide = static_cast<std::uint8_t*>(Map(mapped + kHugePage, 0));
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

}  // namespace

void ChooseMapping(Mapping mapping) noexcept {
    g_mapping.store(mapping, std::memory_order_relaxed);
}

void* MapZeroed(std::size_t size, bool writtenAtOnce, std::size_t& mapped) noexcept {
    if (size == 0 || size > (static_cast<std::size_t>(-1) >> 2)) {
        return nullptr;
    }
    Mapping mapping = g_mapping.load(std::memory_order_relaxed);
    if (mapping == Mapping::Chosen) {
        mapping = ChosenForThisKernel();
    }
    if (mapping == Mapping::HugePages) {
        return MapHugePages(size, mapped);
    }
    mapped = RoundUp(size, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
    const bool prefault = mapping == Mapping::PagesPrefaulted && writtenAtOnce;
    return Map(mapped, prefault ? MAP_POPULATE : 0);
}

void Unmap(void* memory, std::size_t mapped) noexcept {
    ::munmap(memory, mapped);
}

}  // namespace tavrel::memory
