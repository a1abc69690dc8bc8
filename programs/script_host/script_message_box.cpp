// MsgBox's buttons and the answers typed for them.
#include "script_message_box.h"

#include <cctype>

#include "script_names.h"

namespace tavrel::script {

namespace {

constexpr MessageBoxButton kOk{"OK", kAnswerOk};
constexpr MessageBoxButton kCancel{"Cancel", kAnswerCancel};
constexpr MessageBoxButton kAbort{"Abort", kAnswerAbort};
constexpr MessageBoxButton kRetry{"Retry", kAnswerRetry};
constexpr MessageBoxButton kIgnore{"Ignore", kAnswerIgnore};
constexpr MessageBoxButton kYes{"Yes", kAnswerYes};
constexpr MessageBoxButton kNo{"No", kAnswerNo};

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

bool MessageBoxButtonsOf(long long style, MessageBoxButtons& result) {
    result = {};
    switch (style & 7) {
        case 0:
            result.buttons = {kOk};
            result.cancellable = true;
            break;
        case 1:
            result.buttons = {kOk, kCancel};
            result.cancellable = true;
            break;
        case 2:
            result.buttons = {kAbort, kRetry, kIgnore};
            break;
        case 3:
            result.buttons = {kYes, kNo, kCancel};
            result.cancellable = true;
            break;
        case 4:
            result.buttons = {kYes, kNo};
            break;
        case 5:
            result.buttons = {kRetry, kCancel};
            result.cancellable = true;
            break;
        default:
            return false;
    }
    const auto wanted = static_cast<std::size_t>((style >> 8) & 3);
    result.defaultIndex = wanted < result.buttons.size() ? wanted : 0;
    return true;
}

MessageBoxIcon MessageBoxIconOf(long long style) {
    switch (style & 0x70) {
        case 16:
            return MessageBoxIcon::kCritical;
        case 32:
            return MessageBoxIcon::kQuestion;
        case 48:
            return MessageBoxIcon::kExclamation;
        case 64:
            return MessageBoxIcon::kInformation;
        default:
            return MessageBoxIcon::kNone;
    }
}

std::optional<int> AnswerOfTypedLine(const MessageBoxButtons& buttons, std::string_view line) {
    const std::string typed = Lower(Trimmed(line));
    if (typed.empty()) {
        return buttons.DefaultAnswer();
    }
    for (const MessageBoxButton& button : buttons.buttons) {
        const std::string label = Lower(button.label);
        if (typed == label || (typed.size() == 1 && typed[0] == label[0])) {
            return button.answer;
        }
    }
    return std::nullopt;
}

int AnswerWhenClosed(const MessageBoxButtons& buttons) {
    if (buttons.cancellable) {
        for (const MessageBoxButton& button : buttons.buttons) {
            if (button.answer == kAnswerCancel) {
                return kAnswerCancel;
            }
        }
    }
    return buttons.DefaultAnswer();
}

std::string ButtonPrompt(const MessageBoxButtons& buttons) {
    std::string prompt;
    for (const MessageBoxButton& button : buttons.buttons) {
        if (!prompt.empty()) {
            prompt += " / ";
        }
        prompt += '[';
        prompt += button.label[0];
        prompt += ']';
        prompt += button.label + 1;
    }
    return prompt + " (Enter: " + buttons.buttons[buttons.defaultIndex].label + ")";
}

}  // namespace tavrel::script
