// Linux narrow text is UTF-8: where a character ends.
#include <gtest/gtest.h>

#include <string>

#include "narrow_char.h"

namespace tavrel {
namespace {

TEST(PlatformNarrowCharLength, ReadsUtf8SequencesAndTreatsMalformedBytesAsSingle) {
    const struct {
        std::string text;
        std::size_t expected;
    } cases[] = {
        {"a", 1},
        {"\xC3\xA9", 2},          // é
        {"\xE6\xAA\x94x", 3},     // 檔
        {"\xF0\x9F\x8E\xB5", 4},  // 🎵
        {"\xE6\xAA", 1},          // truncated
        {"\xE6"
         "a\x94",
         1},              // a continuation byte missing
        {"\x80\x80", 1},  // stray continuation
        {"\xC0\x80", 1},  // overlong lead
        {"\xFF\x80", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlatformNarrowCharLength(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace tavrel
