// The key conversion where the narrow encoding is UTF-8.
#include <gtest/gtest.h>

#include "bstr_holder.h"
#include "key_conversion.h"

namespace tavrel::testing {
namespace {

TEST(KeyConversionUtf8, NarrowText) {
    struct Case {
        std::u16string wide;
        std::string narrow;
    };
    const Case cases[] = {
        // Characters of three and four UTF-8 bytes survive whole.
        {u"\u9304\u97f3", "\xE9\x8C\x84\xE9\x9F\xB3"},
        {u"\U0001F3B5x", "\xF0\x9F\x8E\xB5x"},
        // A lone surrogate has no UTF-8 form: the replacement character.
        {std::u16string(1, u'\xD800') + u"a", "\xEF\xBF\xBD" "a"},
        {u"a" + std::u16string(1, u'\xDC00'), "a\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NarrowFromBstr(Bstr(c.wide)), c.narrow);
    }
}

TEST(KeyConversionUtf8, LongKeysAreNotCut) {
    const std::u16string wide(5000, u'\u00e9');
    EXPECT_EQ(NarrowFromBstr(Bstr(wide)).size(), 10000u);
}

}  // namespace
}  // namespace tavrel::testing
