// The chosen-name rules, written once for every dialog that is not the Windows one.
#include "save_path_rules.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "save_dialog_texts.h"

namespace tavrel {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

SavePathVerdict ApplySavePathRules(std::string_view answer, FileNameBuffer& fileName) {
    answer = answer.substr(0, answer.find('\0'));
    if (answer.empty()) {
        return SavePathVerdict::kEmpty;
    }
    fs::path path(answer);
    if (path.is_relative()) {
        std::error_code error;
        const fs::path current = fs::current_path(error);
        if (error) {
            return SavePathVerdict::kFolderMissing;
        }
        path = current / path;
    }
    if (!path.has_filename() || IsFolder(path)) {
        return SavePathVerdict::kIsFolder;
    }
    if (!path.filename().has_extension()) {
        path += ".";
        path += save_dialog_texts::kDefaultExtension;
    }
    const std::string text = path.string();
    if (text.size() > fileName.size() - 1) {
        return SavePathVerdict::kTooLong;
    }
    if (!IsFolder(path.parent_path())) {
        return SavePathVerdict::kFolderMissing;
    }
    if (IsFolder(path)) {
        return SavePathVerdict::kIsFolder;
    }
    fileName.fill('\0');
    std::memcpy(fileName.data(), text.data(), text.size());
    return SavePathVerdict::kAccepted;
}

std::string_view SavePathVerdictText(SavePathVerdict verdict) {
    switch (verdict) {
        case SavePathVerdict::kAccepted:
            return "";
        case SavePathVerdict::kEmpty:
            return "No file name given.";
        case SavePathVerdict::kIsFolder:
            return "That is a folder; give a file name.";
        case SavePathVerdict::kTooLong:
            return "The path is too long (at most 511 bytes).";
        case SavePathVerdict::kFolderMissing:
            return "The folder does not exist.";
    }
    return "";
}

}  // namespace tavrel
