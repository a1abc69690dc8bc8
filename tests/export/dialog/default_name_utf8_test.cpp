// Linux narrow text is UTF-8: a default name is never cut inside a sequence.
#include <gtest/gtest.h>

#include <string>

#include "save_dialog.h"

namespace tavrel {
namespace {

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
