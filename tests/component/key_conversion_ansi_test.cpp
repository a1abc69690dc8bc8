// The key conversion on Windows: the ANSI code page, here Windows-1252 (what Wine uses for
// the C and English locales); other code pages are skipped.
#include <gtest/gtest.h>

#include "bstr_holder.h"
#include "key_conversion.h"

namespace tavrel::testing {
namespace {

class KeyConversionAnsi : public ::testing::Test {
  protected:
    void SetUp() override {
        if (GetACP() != 1252) {
            GTEST_SKIP() << "ANSI code page " << GetACP() << ", cases are for 1252";
        }
    }
};

TEST_F(KeyConversionAnsi, NarrowText) {
    struct Case {
        std::u16string wide;
        std::string narrow;
    };
    const Case cases[] = {
        {u"caf\u00e9 \u20ac", "caf\xE9 \x80"},
        // Characters the code page lacks become its default character.
        {u"\u9304\u97f3", "??"},
        {u"\U0001F3B5x", "??x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NarrowFromBstr(Bstr(c.wide)), c.narrow);
    }
}

TEST_F(KeyConversionAnsi, LongKeysAreNotCut) {
    const std::u16string wide(5000, u'\u00e9');
    EXPECT_EQ(NarrowFromBstr(Bstr(wide)), std::string(5000, '\xE9'));
}

}  // namespace
}  // namespace tavrel::testing
