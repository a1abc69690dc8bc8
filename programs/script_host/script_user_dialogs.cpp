// MsgBox and InputBox: zenity where a display is reachable, else a prompt on the terminal
// (/dev/tty, whatever the script did with the standard streams), else the answer Enter would
// give, without waiting, and a note on standard error that says so.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "controlling_terminal.h"
#include "script_builtin_arguments.h"
#include "script_family_tables.h"
#include "script_message_box.h"
#include "script_user_dialogs.h"
#include "text_conversion.h"

namespace tavrel::script {
namespace {

// The title Windows gives a box whose script names none.
constexpr const char* kDefaultTitle = "VBScript";
// Longer typed lines are kept only this far.
constexpr std::size_t kMaxTypedLine = 64 * 1024;
constexpr int kZenityOk = 0;
constexpr int kZenityTimedOut = 5;

const char* IconName(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::kCritical:
            return "dialog-error";
        case MessageBoxIcon::kQuestion:
            return "dialog-question";
        case MessageBoxIcon::kExclamation:
            return "dialog-warning";
        case MessageBoxIcon::kInformation:
            return "dialog-information";
        case MessageBoxIcon::kNone:
            break;
    }
    return nullptr;
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

// What zenity answered, or nothing when no dialog came up (not installed, no display behind
// DISPLAY): GTK says "cannot open display" on standard error then, and exits as on Cancel.
std::optional<ChildResult> RunZenity(const std::vector<std::string>& arguments) {
    ChildResult result = RunChild(arguments);
    if (!result.started) {
        return std::nullopt;
    }
    std::string errors = result.errors;
    std::transform(errors.begin(), errors.end(), errors.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (result.output.empty() && errors.find("open display") != std::string::npos) {
        return std::nullopt;
    }
    return result;
}

std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// A script's text as the terminal shows it: its line breaks as lines, other control bytes
// (which would drive the terminal) as '?'.
std::string Shown(std::string_view text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (text[i] == '\r') {
            shown += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (text[i] == '\n' || text[i] == '\t') {
            shown += text[i];
        } else {
            shown += byte < 0x20U || byte == 0x7FU ? '?' : text[i];
        }
    }
    return shown;
}

std::string TextOf(const FunctionCall& call, std::size_t index, const char* fallback) {
    return Given(call, index) ? com::Utf8FromUtf16(TextArgument(call, index)) : fallback;
}

int AskWithZenity(const MessageBoxRequest& request, bool& shown) {
    std::vector<std::string> arguments{"zenity", "--no-markup", "--title=" + request.title,
                                       "--text=" + request.prompt};
    const MessageBoxButtons& box = request.box;
    const std::vector<MessageBoxButton>& buttons = box.buttons;
    if (buttons.size() == 1) {
        arguments.insert(arguments.begin() + 1, "--info");
        arguments.push_back(std::string("--ok-label=") + buttons[0].label);
    } else {
        // The first button is zenity's OK, the last its Cancel, one in between an extra button
        // that prints its label.
        arguments.insert(arguments.begin() + 1, "--question");
        arguments.push_back(std::string("--ok-label=") + buttons.front().label);
        arguments.push_back(std::string("--cancel-label=") + buttons.back().label);
        if (buttons.size() == 3) {
            arguments.push_back(std::string("--extra-button=") + buttons[1].label);
        }
        if (box.defaultIndex == buttons.size() - 1) {
            arguments.push_back("--default-cancel");
        }
    }
    if (const char* icon = IconName(request.icon)) {
        arguments.push_back(std::string("--icon-name=") + icon);
    }
    if (request.secondsToWait > 0) {
        arguments.push_back("--timeout=" + std::to_string(request.secondsToWait));
    }
    const std::optional<ChildResult> result = RunZenity(arguments);
    if (!result) {
        shown = false;
        return 0;
    }
    shown = true;
    if (result->exitKnown && result->exitCode == kZenityOk) {
        return buttons.front().answer;
    }
    if (request.secondsToWait > 0 && result->exitKnown && result->exitCode == kZenityTimedOut) {
        return kAnswerTimedOut;
    }
    const std::string chosen = WithoutLineEnd(result->output);
    if (buttons.size() == 3 && chosen == buttons[1].label) {
        return buttons[1].answer;
    }
    if (buttons.size() == 1) {
        return buttons[0].answer;
    }
    // zenity's Cancel, or the window closed: both exit with 1.
    return buttons.back().answer;
}

std::optional<int> AskOnTerminal(const MessageBoxRequest& request) {
    ControllingTerminal terminal(kMaxTypedLine);
    if (!terminal.IsOpen()) {
        return std::nullopt;
    }
    const MessageBoxButtons& box = request.box;
    const auto deadline =
        request.secondsToWait > 0
            ? std::chrono::steady_clock::now() + std::chrono::seconds(request.secondsToWait)
            : std::chrono::steady_clock::time_point::max();
    std::cout.flush();
    terminal.Write(Shown(request.title) + ": " + Shown(request.prompt) + "\n");
    for (;;) {
        terminal.Write(ButtonPrompt(box) + "? ");
        bool timedOut = false;
        const std::optional<std::string> line = terminal.ReadLineUntil(deadline, timedOut);
        if (timedOut) {
            terminal.Write("\n(no answer within " + std::to_string(request.secondsToWait) +
                           " s)\n");
            return kAnswerTimedOut;
        }
        if (!line) {
            terminal.Write("\n");
            return AnswerWhenClosed(box);
        }
        if (const std::optional<int> answer = AnswerOfTypedLine(box, WithoutLineEnd(*line))) {
            return answer;
        }
        terminal.Write("Type one of the buttons' names or its first letter.\n");
    }
}

// MsgBox(prompt[, buttons[, title[, helpfile, context]]]): the help file is not shown.
Value MsgBox(const FunctionCall& call) {
    MessageBoxRequest request;
    request.prompt = com::Utf8FromUtf16(TextArgument(call, 0));
    const long long style = WholeArgument(call, 1, 0);
    if (!MessageBoxButtonsOf(style, request.box)) {
        throw CallError(call, 5);
    }
    request.icon = MessageBoxIconOf(style);
    request.title = TextOf(call, 2, kDefaultTitle);
    request.userDialogs = call.userDialogs;
    return Value::Integer(static_cast<SHORT>(AskMessageBox(request)));
}

// InputBox(prompt[, title[, default[, xpos, ypos[, helpfile, context]]]]): what the user typed,
// "" on Cancel. The position and the help file have no meaning here.
Value InputBox(const FunctionCall& call) {
    const std::string prompt = com::Utf8FromUtf16(TextArgument(call, 0));
    const std::string title = TextOf(call, 1, kDefaultTitle);
    const std::string proposed = TextOf(call, 2, "");
    if (!call.userDialogs) {
        return Value::Text(proposed);
    }
    if (HasDisplay()) {
        if (const std::optional<ChildResult> result =
                RunZenity({"zenity", "--entry", "--title=" + title, "--text=" + prompt,
                           "--entry-text=" + proposed})) {
            const bool confirmed = result->exitKnown && result->exitCode == kZenityOk;
            return Value::Text(confirmed ? WithoutLineEnd(result->output) : std::string());
        }
    }
    ControllingTerminal terminal(kMaxTypedLine);
    if (terminal.IsOpen()) {
        std::cout.flush();
        terminal.Write(Shown(title) + ": " + Shown(prompt) + "\n");
        terminal.Write(proposed.empty()
                           ? std::string("(Ctrl-D cancels)> ")
                           : "[" + Shown(proposed) + "] (Enter keeps it, Ctrl-D cancels)> ");
        const std::optional<std::string> line = terminal.ReadLine();
        if (!line) {
            terminal.Write("\n");
            return Value::Text("");
        }
        const std::string typed = WithoutLineEnd(*line);
        return Value::Text(typed.empty() ? proposed : typed);
    }
    std::cout.flush();
    std::cerr << "InputBox (no terminal or display, answered \"" << Shown(proposed)
              << "\"): " << Shown(title) << ": " << Shown(prompt) << "\n";
    return Value::Text(proposed);
}

constexpr BuiltinFunction kFunctions[] = {
    {"msgbox", 1, 5, &MsgBox},
    {"inputbox", 1, 7, &InputBox},
};

}  // namespace

int AskMessageBox(const MessageBoxRequest& given) {
    // A wait longer than zenity can count, or than anyone waits, is no limit.
    constexpr long long kLongestWait = 100LL * 24 * 3600;
    MessageBoxRequest request = given;
    if (request.secondsToWait > kLongestWait) {
        request.secondsToWait = 0;
    }
    const MessageBoxButtons& box = request.box;
    if (!request.userDialogs) {
        return box.DefaultAnswer();
    }
    if (HasDisplay()) {
        bool shown = false;
        const int answer = AskWithZenity(request, shown);
        if (shown) {
            return answer;
        }
    }
    if (const std::optional<int> answer = AskOnTerminal(request)) {
        return *answer;
    }
    std::cout.flush();
    std::cerr << request.caller << " (no terminal or display, answered "
              << box.buttons[box.defaultIndex].label << "): " << Shown(request.title) << ": "
              << Shown(request.prompt) << "\n";
    return box.DefaultAnswer();
}

std::span<const BuiltinFunction> DialogFunctions() {
    return kFunctions;
}

}  // namespace tavrel::script
