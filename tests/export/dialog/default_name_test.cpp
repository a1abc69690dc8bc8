// The default name: zeroed buffer, cut at 511 bytes, never inside a double-byte character.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "narrow_char.h"
#include "save_dialog.h"

namespace tavrel {
namespace {

// Code page 950 (Big5): lead bytes 0x81 to 0xFE; trail bytes may look like ASCII ("許" is B3 5C).
std::size_t Big5CharLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    return lead >= 0x81 && lead <= 0xFE && text.size() >= 2 ? 2 : 1;
}

struct FitCase {
    const char* what;
    std::string text;
    std::size_t maxBytes;
    std::size_t expected;
};

TEST(FitNarrowText, CutsOnlyBetweenDoubleByteCharacters) {
    const FitCase cases[] = {
        {"ascii fits", "abc", 3, 3},
        {"ascii cut", "abcd", 3, 3},
        {"pair would be split", "ab\xB3\x5C", 3, 2},
        {"pair fits", "ab\xB3\x5C", 4, 4},
        // Read from the end, "A4 A4 A4 A4" gives no clue where a character starts.
        {"lead-looking trail byte", "\xA4\xA4\xA4\xA4", 3, 2},
        {"trail byte that is a backslash", "\xB3\x5C\\x", 3, 3},
        {"lone lead at the end", "ab\xA4", 3, 3},
        {"nothing fits", "\xA4\xA4", 1, 0},
        {"empty", "", 511, 0},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(FitNarrowText(c.text, c.maxBytes, Big5CharLength), c.expected) << c.what;
    }
}

struct DefaultNameCase {
    const char* what;
    std::string name;
    std::size_t expectedLength;
};

TEST(SetDefaultName, ZeroesTheBufferAndKeepsAtMost511Bytes) {
    const DefaultNameCase cases[] = {
        {"empty", "", 0},
        {"short", "take.mp3", 8},
        {"511 bytes, proposed whole", std::string(507, 'n') + ".mp3", 511},
        {"512 bytes", std::string(512, 'n'), 511},
        {"600 bytes", std::string(600, 'n'), 511},
        {"text ends at its first NUL", std::string("take\0rest", 9), 4},
    };
    for (const DefaultNameCase& c : cases) {
        FileNameBuffer buffer;
        buffer.fill('x');  // what an earlier use left
        SetDefaultName(buffer, c.name);
        EXPECT_EQ(std::string(buffer.data()), c.name.substr(0, c.expectedLength)) << c.what;
        EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(c.expectedLength),
                                buffer.end(), [](char byte) { return byte == '\0'; }))
            << c.what;
    }
}

}  // namespace
}  // namespace tavrel
