// The record handed to GetSaveFileNameA, field by field, through the dialog seam.
#include "save_dialog_win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "save_dialog_texts.h"

namespace tavrel {
namespace {

// What the stand-in for GetSaveFileNameA saw and how it answers.
struct Call {
    int count = 0;
    OPENFILENAMEA record{};
    // Copied during the call, because the answer overwrites the same buffer before the test can
    // look at it.
    std::string fileAtCall;
    BOOL answer = TRUE;
    std::string chosenPath;
};
Call call;

BOOL WINAPI FakeGetSaveFileName(LPOPENFILENAMEA record) {
    ++call.count;
    // A shallow copy: its pointers still lead to the caller's buffer and texts, so what the tests
    // read through them afterwards must outlive AskSavePath.
    call.record = *record;
    call.fileAtCall = record->lpstrFile;
    if (call.answer != FALSE) {
        std::strcpy(record->lpstrFile, call.chosenPath.c_str());
    }
    return call.answer;
}

class SaveDialogWin32 : public ::testing::Test {
  protected:
    // Without this reset the count, the answer and the path would carry over from the test before.
    void SetUp() override { call = Call{}; }

    // The system's dialog, with the stand-in in GetSaveFileNameA's place.
    ScopedReplacement<SaveDialog> dialog{SaveDialogSeam(),
                                         std::make_shared<Win32SaveDialog>(FakeGetSaveFileName)};
};

// The explicit length carries the copy past embedded NULs, where a plain C string conversion would
// stop at the first one.
std::string Bytes(const char* text, std::size_t length) {
    return std::string(text, length);
}

TEST_F(SaveDialogWin32, FillsTheRecordFieldByField) {
    call.chosenPath = "C:\\clips\\take.mp3";
    FileNameBuffer buffer;
    SetDefaultName(buffer, "take.mp3");
    ASSERT_TRUE(AskSavePath(buffer));
    ASSERT_EQ(call.count, 1);
    const OPENFILENAMEA& r = call.record;

    EXPECT_EQ(r.lStructSize, static_cast<DWORD>(OPENFILENAME_SIZE_VERSION_400A));
    // The short form is 76 bytes only with 4-byte pointers and handles; on 64-bit builds these
    // fields widen, so the literal is checked on 32-bit alone.
    if (sizeof(void*) == 4) {
        EXPECT_EQ(r.lStructSize, 76U);
    }
    EXPECT_EQ(r.hwndOwner, nullptr);
    EXPECT_EQ(r.hInstance, nullptr);
    // Four texts and the empty one that closes the list.
    const std::string filter = "MP3 \xC1\x6E\xAD\xB5\xC0\xC9\xAE\xD7" + std::string(1, '\0') +
                               "*.mp3" + std::string(1, '\0') + "\xA9\xD2\xA6\xB3\xC0\xC9\xAE\xD7" +
                               std::string(1, '\0') + "*.*" + std::string(2, '\0');
    ASSERT_NE(r.lpstrFilter, nullptr);
    EXPECT_EQ(Bytes(r.lpstrFilter, filter.size()), filter);
    EXPECT_EQ(r.lpstrCustomFilter, nullptr);
    EXPECT_EQ(r.nMaxCustFilter, 0U);
    // Filter indexes count from 1, so this preselects the MP3 pair; 0 would mean the custom
    // filter.
    EXPECT_EQ(r.nFilterIndex, 1U);
    // The dialog writes its answer straight into the caller's array, which is how AskSavePath
    // returns the path.
    EXPECT_EQ(r.lpstrFile, buffer.data());
    EXPECT_EQ(call.fileAtCall, "take.mp3");
    EXPECT_EQ(r.nMaxFile, 512U);
    EXPECT_EQ(r.lpstrFileTitle, nullptr);
    // Windows ignores this size while lpstrFileTitle is null, but the record is still pinned to
    // carry it.
    EXPECT_EQ(r.nMaxFileTitle, 512U);
    EXPECT_EQ(r.lpstrInitialDir, nullptr);
    ASSERT_NE(r.lpstrTitle, nullptr);
    EXPECT_EQ(std::string(r.lpstrTitle), "\xC0\x78\xA6\x73\xC0\xC9\xAE\xD7");
    EXPECT_EQ(r.Flags, 0x802U);
    EXPECT_EQ(r.Flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST));
    EXPECT_EQ(r.nFileOffset, 0U);
    EXPECT_EQ(r.nFileExtension, 0U);
    ASSERT_NE(r.lpstrDefExt, nullptr);
    EXPECT_EQ(std::string(r.lpstrDefExt), "mp3");
    EXPECT_EQ(r.lCustData, 0);
    EXPECT_EQ(r.lpfnHook, nullptr);
    EXPECT_EQ(r.lpTemplateName, nullptr);
    // Nothing beyond the short form of the record is set.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    for (std::size_t i = r.lStructSize; i < sizeof r; ++i) {
        EXPECT_EQ(bytes[i], 0U) << "byte " << i;
    }
}

TEST_F(SaveDialogWin32, ReportsTheAnswer) {
    const struct {
        BOOL answer;
        bool chosen;
    } cases[] = {{TRUE, true}, {FALSE, false}};
    for (const auto& c : cases) {
        call.answer = c.answer;
        call.chosenPath = "C:\\clips\\take.mp3";
        FileNameBuffer buffer;
        SetDefaultName(buffer, "take.mp3");
        EXPECT_EQ(AskSavePath(buffer), c.chosen);
        if (c.chosen) {
            EXPECT_EQ(std::string(buffer.data()), call.chosenPath);
        }
    }
}

// On a double-byte ANSI code page (950 on a Traditional Chinese system) the cut of a long default
// name moves before a character that would be split.
TEST(SetDefaultNameOnWindows, NeverSplitsADoubleByteCharacterOfTheAnsiCodePage) {
    CPINFO info{};
    if (GetCPInfo(CP_ACP, &info) == FALSE || info.MaxCharSize < 2) {
        GTEST_SKIP() << "ANSI code page " << GetACP() << " has no double-byte characters";
    }
    char lead = 0;
    // The loop stops at the first lead byte of the active code page, so the test is not tied to
    // one double-byte encoding.
    for (unsigned byte = 0x81; byte <= 0xFE && lead == 0; ++byte) {
        if (IsDBCSLeadByte(static_cast<BYTE>(byte))) {
            lead = static_cast<char>(byte);
        }
    }
    ASSERT_NE(lead, 0);
    // The lead is byte 511 and its trail byte 512. With room for 511 bytes and the NUL, a plain
    // cut would keep the lead alone, so the cut must fall back to 510.
    const std::string name = std::string(510, 'a') + lead + '\x40' + "b";
    FileNameBuffer buffer;
    SetDefaultName(buffer, name);
    EXPECT_EQ(std::string(buffer.data()), std::string(510, 'a'));
}

}  // namespace
}  // namespace tavrel
