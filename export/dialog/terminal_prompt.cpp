// A line-by-line dialog on /dev/tty, so that it works whatever the host did with its own
// standard streams.
#include "terminal_prompt.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "controlling_terminal.h"
#include "save_dialog_texts.h"
#include "save_path_rules.h"

namespace tavrel {

namespace {

// Longer answers are kept only this far; they are refused as too long anyway.
constexpr std::size_t kMaxAnswer = 4096;

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A terminal user expects "~/" to mean the home folder, as in the shell.
std::string ExpandHome(std::string_view answer) {
    const char* home = std::getenv("HOME");
    if ((answer == "~" || answer.starts_with("~/")) && home != nullptr && *home != '\0') {
        return std::string(home) + std::string(answer.substr(1));
    }
    return std::string(answer);
}

// Names come from the client and the user; control bytes in them must not drive the terminal.
std::string Printable(std::string_view text) {
    std::string shown(text);
    for (char& byte : shown) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x20U || value == 0x7FU) {
            byte = '?';
        }
    }
    return shown;
}

bool IsYes(std::string_view answer) {
    return answer == "y" || answer == "Y" || answer == "yes";
}

bool Exists(const char* path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

bool AskSavePathOnTerminal(FileNameBuffer& fileName, const LocalDialogTexts& texts,
                           std::string_view whyNotGraphical) {
    ControllingTerminal terminal(kMaxAnswer);
    if (!terminal.IsOpen()) {
        return false;
    }
    const std::string defaultName(fileName.data());
    if (!whyNotGraphical.empty()) {
        terminal.Write("\nThe graphical dialog could not open (" + Printable(whyNotGraphical) +
                       "); asking here.");
    }
    terminal.Write("\n" + texts.title + " (" + texts.mp3FilterName + ", " +
                   save_dialog_texts::kMp3Pattern + ")\n");
    const std::string prompt =
        defaultName.empty() ? "File name: " : "File name [" + Printable(defaultName) + "]: ";
    for (;;) {
        terminal.Write(prompt);
        const std::optional<std::string> line = terminal.ReadLine();
        if (!line) {
            terminal.Write("\n");
            return false;
        }
        const std::string_view typed = Trim(*line);
        const std::string answer =
            ExpandHome(typed.empty() ? std::string_view(defaultName) : typed);
        FileNameBuffer candidate{};
        const SavePathVerdict verdict = ApplySavePathRules(answer, candidate);
        if (verdict != SavePathVerdict::kAccepted) {
            terminal.Write(std::string(SavePathVerdictText(verdict)) + "\n");
            continue;
        }
        if (Exists(candidate.data())) {
            terminal.Write(Printable(candidate.data()) + " already exists. Overwrite? [y/N] ");
            const std::optional<std::string> reply = terminal.ReadLine();
            if (!reply) {
                terminal.Write("\n");
                return false;
            }
            if (!IsYes(Trim(*reply))) {
                continue;
            }
        }
        fileName = candidate;
        return true;
    }
}

}  // namespace tavrel
