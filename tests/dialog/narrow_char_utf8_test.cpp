// Linux narrow text is UTF-8: a default name is never cut inside a sequence.
#include <gtest/gtest.h>

#include <string>

#include "narrow_char.h"
#include "save_dialog.h"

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

TEST(SetDefaultName, MovesTheCutBeforeAUtf8Character) {
    const std::string han = "\xE6\xAA\x94";  // 檔, three bytes
    const struct {
        std::size_t asciiBefore;
        std::size_t expectedLength;
    } cases[] = {
        {508, 511},  // ends exactly at byte 511
        {509, 509},  // would end at byte 512
        {510, 510},  // would end at byte 513
    };
    for (const auto& c : cases) {
        FileNameBuffer buffer{};
        const std::string name = std::string(c.asciiBefore, 'a') + han + std::string(100, 'b');
        SetDefaultName(buffer, name);
        EXPECT_EQ(std::string(buffer.data()), name.substr(0, c.expectedLength)) << c.asciiBefore;
    }
}

}  // namespace
}  // namespace tavrel
