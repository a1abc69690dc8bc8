#include <gtest/gtest.h>

#include "bstr_holder.h"
#include "key_conversion.h"

namespace tavrel::testing {
namespace {

// What every narrow encoding agrees on; the encoding's own cases are in the platform's file.
TEST(KeyConversion, NarrowText) {
    struct Case {
        std::u16string wide;
        std::string narrow;
    };
    const Case cases[] = {
        {u"", ""},
        {u"take 1", "take 1"},
        {std::u16string(u"ab\0cd", 5), "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NarrowFromBstr(Bstr(c.wide)), c.narrow);
    }
    EXPECT_EQ(NarrowFromBstr(nullptr), "");
}

}  // namespace
}  // namespace tavrel::testing
