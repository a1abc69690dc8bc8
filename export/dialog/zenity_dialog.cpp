// zenity, started with an argument vector; its standard output carries the chosen path.
#include "zenity_dialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "child_process.h"
#include "save_dialog_texts.h"
#include "save_path_rules.h"

namespace tavrel {

namespace {

// zenity exits with 0 when the user confirmed.
constexpr int kZenityOk = 0;

std::vector<std::string> FileSelectionArguments(const FileNameBuffer& fileName,
                                                const LocalDialogTexts& texts) {
    std::vector<std::string> arguments{
        "zenity",
        "--file-selection",
        "--save",
        // GTK 3 asks before replacing an existing file only when told to.
        "--confirm-overwrite",
        "--title=" + texts.title,
        // "*.*" means every file on Windows; zenity's glob needs "*" for that.
        "--file-filter=" + texts.mp3FilterName + " | " + save_dialog_texts::kMp3Pattern,
        "--file-filter=" + texts.allFilterName + " | *",
    };
    const std::string_view defaultName(fileName.data());
    if (!defaultName.empty()) {
        arguments.push_back("--filename=" + std::string(defaultName));
    }
    return arguments;
}

// The chooser confirmed the name the user typed; the extension added afterwards may name
// another file that exists, which needs its own confirmation.
bool ConfirmReplace(const std::string& path, const LocalDialogTexts& texts) {
    const ChildResult answer = RunChild({
        "zenity",
        "--question",
        "--no-markup",
        "--title=" + texts.title,
        "--text=" + path + " already exists.\nDo you want to replace it?",
    });
    return answer.started && answer.exitKnown && answer.exitCode == kZenityOk;
}

// GTK that cannot reach its display (none there, or a dropped X forward) says so on standard
// error and exits with 1, as zenity does when the user cancels. A Cancel may print warnings too,
// so the message is what tells the two apart, not whether there is any. The line that says it,
// trimmed; nothing when the dialog did come up.
std::optional<std::string> DisplayFailure(const ChildResult& chooser) {
    if (!chooser.output.empty() || (chooser.exitKnown && chooser.exitCode == kZenityOk)) {
        return std::nullopt;
    }
    std::istringstream lines(chooser.errors);
    for (std::string line; std::getline(lines, line);) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("open display") != std::string::npos) {
            const std::size_t first = line.find_first_not_of(" \t");
            const std::size_t last = line.find_last_not_of(" \t\r");
            return line.substr(first, last - first + 1);
        }
    }
    return std::nullopt;
}

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

GraphicalAnswer AskSavePathGraphically(FileNameBuffer& fileName, const LocalDialogTexts& texts) {
    const ChildResult chooser = RunChild(FileSelectionArguments(fileName, texts));
    if (!chooser.started) {
        return {GraphicalOutcome::kUnavailable, "zenity could not be run"};
    }
    if (std::optional<std::string> why = DisplayFailure(chooser)) {
        return {GraphicalOutcome::kUnavailable, std::move(*why)};
    }
    std::string answer = chooser.output;
    if (!answer.empty() && answer.back() == '\n') {
        answer.pop_back();
    }
    // Without an exit status, only a confirmed choice prints a path.
    const bool confirmed = chooser.exitKnown ? chooser.exitCode == kZenityOk : !answer.empty();
    if (!confirmed) {
        return {GraphicalOutcome::kCancelled, {}};
    }
    FileNameBuffer candidate{};
    if (ApplySavePathRules(answer, candidate) != SavePathVerdict::kAccepted) {
        return {GraphicalOutcome::kCancelled, {}};
    }
    const std::string path(candidate.data());
    if (path != answer && Exists(path) && !ConfirmReplace(path, texts)) {
        return {GraphicalOutcome::kCancelled, {}};
    }
    fileName = candidate;
    return {GraphicalOutcome::kChosen, {}};
}

}  // namespace tavrel
