// The dialog's fixed texts: the Big5 bytes as given, and their conversion for Linux dialogs.
#include <gtest/gtest.h>
#include <string>

#include "local_dialog_texts.h"
#include "save_dialog_texts.h"
#include "scoped_env.h"

namespace tavrel {
namespace {

namespace texts = save_dialog_texts;
using testing::ScopedEnv;

// Taking unsigned char lets values above 0x7F stand in the braces without a narrowing error where
// char is signed; the range constructor then copies them bit for bit.
std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(DialogTexts, AreTheBig5BytesOfTheRecord) {
    const std::string mp3 =
        Bytes({0x4D, 0x50, 0x33, 0x20, 0xC1, 0x6E, 0xAD, 0xB5, 0xC0, 0xC9, 0xAE, 0xD7});
    const std::string all = Bytes({0xA9, 0xD2, 0xA6, 0xB3, 0xC0, 0xC9, 0xAE, 0xD7});
    const std::string title = Bytes({0xC0, 0x78, 0xA6, 0x73, 0xC0, 0xC9, 0xAE, 0xD7});
    EXPECT_EQ(texts::kMp3FilterName, mp3);
    EXPECT_EQ(texts::kAllFilterName, all);
    EXPECT_EQ(texts::kTitle, title);
    // Pairs of NUL-terminated texts, closed by an empty one.
    const std::string list = mp3 + '\0' + "*.mp3" + '\0' + all + '\0' + "*.*" + '\0' + '\0';
    // The comparison covers the length and the embedded NULs: 12 + 5 + 8 + 3 text bytes and five
    // NULs make 33, so a list without its second closing NUL fails.
    EXPECT_EQ(std::string(texts::kFilterListBytes), list);
    EXPECT_STREQ(texts::kDefaultExtension, "mp3");
    EXPECT_EQ(texts::kFlags, 0x802U);
}

TEST(ConvertDialogTexts, GivesTheUsersCharacterSetOrEnglish) {
    const LocalDialogTexts chinese{"儲存檔案", "MP3 聲音檔案", "所有檔案"};
    // For BIG5 the expected texts are the constants themselves, so a conversion that alters a
    // single byte shows up here.
    const LocalDialogTexts big5{texts::kTitle, texts::kMp3FilterName, texts::kAllFilterName};
    const LocalDialogTexts english{"Save file", "MP3 sound files", "All files"};
    const struct {
        const char* codeset;
        // A reference, so the expected objects above must outlive the table.
        const LocalDialogTexts& expected;
    } cases[] = {
        {"UTF-8", chinese},           {"BIG5", big5},
        {"ANSI_X3.4-1968", english},  // the "C" locale
        {"ISO-8859-1", english},      // has no Han characters
        {"NO-SUCH-CHARSET", english},
    };
    for (const auto& c : cases) {
        const LocalDialogTexts got = ConvertDialogTexts(c.codeset);
        EXPECT_EQ(got.title, c.expected.title) << c.codeset;
        EXPECT_EQ(got.mp3FilterName, c.expected.mp3FilterName) << c.codeset;
        EXPECT_EQ(got.allFilterName, c.expected.allFilterName) << c.codeset;
    }
}

// The test program never calls setlocale, so its own locale stays "C" throughout.
TEST(UserCodeset, ComesFromTheEnvironmentNotFromTheProcessLocale) {
    const struct {
        const char* lcAll;
        const char* expected;
    } cases[] = {
        {"C.UTF-8", "UTF-8"},
        {"C", "ANSI_X3.4-1968"},
        {"xx_NO.SUCH-LOCALE", "ANSI_X3.4-1968"},
    };
    for (const auto& c : cases) {
        // LC_ALL takes precedence over LC_CTYPE and LANG, so the machine's own settings do not
        // sway the result. The object is rebuilt on each pass and puts the old value back at the
        // end of it.
        const ScopedEnv lcAll("LC_ALL", c.lcAll);
        EXPECT_EQ(UserCodeset(), c.expected) << c.lcAll;
    }
}

}  // namespace
}  // namespace tavrel
