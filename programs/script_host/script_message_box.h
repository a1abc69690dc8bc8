// MsgBox's buttons as its style argument chooses them, and the answers a user types for them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::script {

// MsgBox's answers, as Windows numbers them (vbOK ... vbNo).
enum MessageBoxAnswer : int {
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerAbort = 3,
    kAnswerRetry = 4,
    kAnswerIgnore = 5,
    kAnswerYes = 6,
    kAnswerNo = 7,
    kAnswerTimedOut = -1,  // Popup's wait passed with no answer
};

// The icon a style asks for (vbCritical, vbQuestion, vbExclamation, vbInformation).
enum class MessageBoxIcon { kNone, kCritical, kQuestion, kExclamation, kInformation };
MessageBoxIcon MessageBoxIconOf(long long style);

struct MessageBoxButton {
    const char* label;  // "OK", "Cancel", ...
    int answer;
};

struct MessageBoxButtons {
    std::vector<MessageBoxButton> buttons;
    std::size_t defaultIndex = 0;  // the one Enter presses
    bool cancellable = false;      // Escape or closing the box answers Cancel

    int DefaultAnswer() const { return buttons[defaultIndex].answer; }
};

// The buttons of a MsgBox style (vbOKOnly ... vbRetryCancel, plus vbDefaultButton2...4); a
// default button beyond the last one is the first, as on Windows. False for a button set
// VBScript does not define.
bool MessageBoxButtonsOf(long long style, MessageBoxButtons& result);

// The answer a typed line chooses: a button's label or its first letter in any case, blank for
// the default; nothing for any other text.
std::optional<int> AnswerOfTypedLine(const MessageBoxButtons& buttons, std::string_view line);

// The answer when the box is closed without a button (end of input, the window closed).
int AnswerWhenClosed(const MessageBoxButtons& buttons);

// "[O]K / [C]ancel (Enter: OK)": the buttons by their first letters, and the default one.
std::string ButtonPrompt(const MessageBoxButtons& buttons);

}  // namespace tavrel::script
