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

// Something that exists (through a symbolic link too) but is neither a file nor a folder: the
// export could not keep the MP3 there, and a FIFO would stall it.
bool IsSpecial(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

}  // namespace

SavePathVerdict ApplySavePathRules(std::string_view answer, FileNameBuffer& fileName) {
    if (answer.empty()) {
        return SavePathVerdict::kEmpty;
    }
    if (answer.find('\0') != std::string_view::npos) {
        return SavePathVerdict::kHoldsNul;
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
    if (IsSpecial(path)) {
        return SavePathVerdict::kNotAFile;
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
        case SavePathVerdict::kNotAFile:
            return "That is a pipe, a device or a socket, not a file; give another name.";
        case SavePathVerdict::kHoldsNul:
            return "A file name cannot hold a NUL byte; give another name.";
    }
    return "";
}

}  // namespace tavrel
