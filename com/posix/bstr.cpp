/*
 * Allocates, measures and frees BSTRs on top of malloc. SysAllocString measures its text and hands
 * over to SysAllocStringLen, which builds the block. SysFreeString and SysStringLen step back
 * kPrefix bytes from the characters to reach the start of that block, so they must be given null
 * or a pointer that an allocator here returned.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "com_platform.h"

// Layout as on Windows: a 32-bit byte count, the characters, a terminating NUL; the BSTR
// points at the first character.
namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

std::size_t Length(const OLECHAR* text) {
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return length;
}

}  // namespace

extern "C" BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(OLECHAR);
    // The byte count must fit the 32-bit prefix, with room left for the prefix and the terminator.
    if (bytes > 0xFFFFFFF0u) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
    if (block == nullptr) {
        return nullptr;
    }
    const auto byteCount = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &byteCount, kPrefix);
    auto* chars = reinterpret_cast<OLECHAR*>(block + kPrefix);
    if (text != nullptr) {
        std::memcpy(chars, text, bytes);
    } else {
        std::memset(chars, 0, bytes);
    }
    // The prefix leaves the terminator out: "ab" stores 4 and takes 4 + 4 + 2 = 10 bytes.
    chars[length] = 0;
    return chars;
}

extern "C" BSTR SysAllocString(LPCOLESTR text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t length = Length(text);
    // Checked before the cast, which would otherwise cut a longer length short.
    if (length > 0x7FFFFFF0u) {
        return nullptr;
    }
    return SysAllocStringLen(text, static_cast<UINT>(length));
}

extern "C" void SysFreeString(BSTR text) {
    if (text != nullptr) {
        std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
    }
}

extern "C" int lstrlenW(LPCOLESTR text) {
    return text == nullptr ? 0 : static_cast<int>(Length(text));
}

extern "C" UINT SysStringLen(BSTR text) {
    if (text == nullptr) {
        return 0;
    }
    std::uint32_t bytes = 0;
    // Reading the prefix counts embedded NULs too, where lstrlenW stops at the first.
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - kPrefix, kPrefix);
    return static_cast<UINT>(bytes / sizeof(OLECHAR));
}
