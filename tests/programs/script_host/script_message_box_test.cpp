// MsgBox's buttons for each style, the answers typed for them, and MsgBox and InputBox in a host
// that may not ask: the answer Enter would give.
#include <gtest/gtest.h>

#include "script_message_box.h"
#include "script_run.h"

namespace tavrel::script {
namespace {

TEST(ScriptMessageBox, EachStyleHasItsButtonsAndDefault) {
    const struct {
        long long style;
        const char* prompt;
        int enter;
        int closed;
    } cases[] = {
        {0, "[O]K (Enter: OK)", 1, 1},
        {1, "[O]K / [C]ancel (Enter: OK)", 1, 2},
        {1 + 256, "[O]K / [C]ancel (Enter: Cancel)", 2, 2},
        {2 + 512, "[A]bort / [R]etry / [I]gnore (Enter: Ignore)", 5, 5},
        {3 + 256, "[Y]es / [N]o / [C]ancel (Enter: No)", 7, 2},
        {4, "[Y]es / [N]o (Enter: Yes)", 6, 6},
        {4 + 768, "[Y]es / [N]o (Enter: Yes)", 6, 6},                // no fourth button: the first
        {5 + 16 + 4096, "[R]etry / [C]ancel (Enter: Retry)", 4, 2},  // icon, modality ignored
    };
    for (const auto& entry : cases) {
        MessageBoxButtons box;
        ASSERT_TRUE(MessageBoxButtonsOf(entry.style, box)) << entry.style;
        EXPECT_EQ(ButtonPrompt(box), entry.prompt) << entry.style;
        EXPECT_EQ(AnswerOfTypedLine(box, "  "), entry.enter) << entry.style;
        EXPECT_EQ(AnswerWhenClosed(box), entry.closed) << entry.style;
    }
    MessageBoxButtons box;
    EXPECT_FALSE(MessageBoxButtonsOf(6, box));
    EXPECT_FALSE(MessageBoxButtonsOf(7, box));
    for (const auto& [style, icon] :
         {std::pair{0LL, MessageBoxIcon::kNone}, std::pair{16LL + 4, MessageBoxIcon::kCritical},
          std::pair{32LL + 256, MessageBoxIcon::kQuestion},
          std::pair{48LL, MessageBoxIcon::kExclamation},
          std::pair{64LL + 1, MessageBoxIcon::kInformation}}) {
        EXPECT_EQ(MessageBoxIconOf(style), icon) << style;
    }
}

TEST(ScriptMessageBox, TypedLinesChooseByNameOrFirstLetter) {
    MessageBoxButtons box;
    ASSERT_TRUE(MessageBoxButtonsOf(3, box));
    const struct {
        const char* line;
        std::optional<int> answer;
    } cases[] = {
        {"y", 6}, {"YES", 6}, {" no\r", 7}, {"C", 2},           {"cancel", 2},
        {"", 6},  {"ye", {}}, {"ok", {}},   {"yes please", {}}, {"x", {}},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(AnswerOfTypedLine(box, entry.line), entry.answer) << entry.line;
    }
}

TEST(ScriptMessageBox, AHostThatMayNotAskAnswersAsEnterWould) {
    const Outcome outcome = RunScript(
        "WScript.Echo MsgBox(\"Save?\")\n"
        "WScript.Echo MsgBox(\"Save?\", vbYesNoCancel + vbDefaultButton3, \"Rec\")\n"
        "WScript.Echo MsgBox(\"Again?\", vbRetryCancel + vbCritical)\n"
        "WScript.Echo TypeName(MsgBox(1, , , \"help.chm\", 3))\n"
        "WScript.Echo \"[\" & InputBox(\"Name\") & \"]\"\n"
        "WScript.Echo InputBox(\"Name\", \"Rec\", 42, 10, 10)\n"
        "On Error Resume Next\n"
        "x = MsgBox(\"bad\", 6)\n"
        "WScript.Echo Err.Number\n"
        "Err.Clear\n"
        "x = MsgBox(Null)\n"
        "WScript.Echo Err.Number\n");
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "1\n2\n4\nInteger\n[]\n42\n5\n94\n");
}

// Popup's arguments, checked before anything is shown; a host that may not ask answers at once.
TEST(ScriptMessageBox, PopupTakesMsgBoxStylesAndAWait) {
    const Outcome outcome = RunScript(
        "Set sh = CreateObject(\"WScript.Shell\")\n"
        "WScript.Echo sh.Popup(\"Done\"), sh.Popup(\"Go?\", 5, \"Rec\", vbYesNo + "
        "vbDefaultButton2)\n"
        "WScript.Echo sh.Popup(\"Go?\", , , vbAbortRetryIgnore + vbExclamation)\n"
        "On Error Resume Next\n"
        "x = sh.Popup(\"bad\", 0, \"t\", 6)\nWScript.Echo Err.Number\n"
        "Err.Clear\nx = sh.Popup(\"bad\", \"soon\")\nWScript.Echo Err.Number\n"
        "Err.Clear\nx = sh.Popup()\nWScript.Echo Err.Number\n");
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "1 7\n3\n5\n13\n450\n");
}

}  // namespace
}  // namespace tavrel::script
