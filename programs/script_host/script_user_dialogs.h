// The message box that MsgBox and WScript.Shell's Popup show: zenity where a display is
// reachable, else a prompt on the terminal, else the answer Enter would give.
#pragma once

#include <string>

#include "script_message_box.h"

namespace tavrel::script {

struct MessageBoxRequest {
    const char* caller = "MsgBox";  // named in the note when no one can be asked
    std::string title;
    std::string prompt;
    MessageBoxButtons box;
    MessageBoxIcon icon = MessageBoxIcon::kNone;
    long long secondsToWait = 0;  // 0 or less: until answered
    bool userDialogs = false;     // off: the default answer at once, without a word
};

// The button's answer, or kAnswerTimedOut once `secondsToWait` passed.
int AskMessageBox(const MessageBoxRequest& request);

}  // namespace tavrel::script
