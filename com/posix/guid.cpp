/*
 * Defines the standard interface ids as constants, compares GUIDs, and converts them to and from
 * their braced text. What GuidToString writes, GuidFromString reads back to an equal GUID. Parsing
 * checks each character against a fixed shape while gathering sixteen bytes in text order, then
 * assembles the fields from those bytes.
 */
#include <cstdio>
#include <cstring>

#include "com_platform.h"
#include "guid_text.h"

namespace {

// {xxxxxxxx-0000-0000-C000-000000000046}: the platform's standard interfaces.
constexpr GUID StandardIid(std::uint32_t first) {
    return {first, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

extern "C" {
const IID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// StandardIid is constexpr and its arguments are constants, so these ids are set before any
// dynamic initializer runs.
const IID IID_IUnknown = StandardIid(0x00000000);
const IID IID_IClassFactory = StandardIid(0x00000001);
const IID IID_IDispatch = StandardIid(0x00020400);
const IID IID_ITypeInfo = StandardIid(0x00020401);
const IID IID_ITypeLib = StandardIid(0x00020402);
const IID IID_ITypeInfo2 = StandardIid(0x00020412);

// Both pointers are dereferenced at once, so neither may be null.
BOOL IsEqualGUID(const GUID* a, const GUID* b) {
    return a->Data1 == b->Data1 && a->Data2 == b->Data2 && a->Data3 == b->Data3 &&
           std::memcmp(a->Data4, b->Data4, sizeof a->Data4) == 0;
}
}

namespace tavrel::com {

std::string GuidToString(const GUID& guid) {
    // 38 characters of text plus the terminating null.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

std::optional<GUID> GuidFromString(std::string_view text) {
    // {8-4-4-4-12}, hexadecimal digits of either case.
    constexpr std::string_view kShape = "{........-....-....-....-............}";
    // The equal length is also what keeps text[i] in range below.
    if (text.size() != kShape.size()) {
        return std::nullopt;
    }
    std::uint8_t bytes[16] = {};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] != '.') {
            if (text[i] != kShape[i]) {
                return std::nullopt;
            }
            continue;
        }
        const int digit = HexDigit(text[i]);
        if (digit < 0) {
            return std::nullopt;
        }
        // Two digits fill one byte, the high half first: "C0" gives 12 << 4 = 0xC0, then ORs in 0.
        bytes[nibble / 2] =
            static_cast<std::uint8_t>(bytes[nibble / 2] | (nibble % 2 == 0 ? digit << 4 : digit));
        ++nibble;
    }
    GUID guid{};
    // Shifting makes the result independent of the host's byte order: bytes 00 02 04 00 become
    // 0x00020400.
    guid.Data1 = static_cast<std::uint32_t>(bytes[0]) << 24 |
                 static_cast<std::uint32_t>(bytes[1]) << 16 |
                 static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    guid.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    // Data4 is a byte array already in text order, so it needs no reassembly.
    std::memcpy(guid.Data4, bytes + 8, 8);
    return guid;
}

}  // namespace tavrel::com
