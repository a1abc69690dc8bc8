// The rules that the Windows Save dialog applies to a chosen name, for the dialogs that stand in
// for it: a full path, the default extension, a path that fits the buffer, an existing folder,
// nothing that exists but is not a regular file, and no NUL byte, which no file name can hold.
#pragma once

#include <string_view>

#include "save_dialog.h"

namespace tavrel {

enum class SavePathVerdict {
    kAccepted,
    kEmpty,          // no name given
    kIsFolder,       // the answer names a folder, not a file
    kTooLong,        // the full path does not fit 511 bytes
    kFolderMissing,  // the folder of the file does not exist
    kNotAFile,       // the answer names a pipe, a device or a socket, not a regular file
    kHoldsNul,       // the answer holds a NUL byte: the name would end there, short of the rest
};

// Turns the user's answer (all of it: a NUL byte in it is refused, never cut at) into the path
// to save to: a relative answer is taken from the current folder, and a file name without
// extension gets ".mp3". Only when the result is kAccepted is the path written to `fileName`,
// NUL-terminated.
SavePathVerdict ApplySavePathRules(std::string_view answer, FileNameBuffer& fileName);

// A short English reason for a refusal, for the terminal prompt.
std::string_view SavePathVerdictText(SavePathVerdict verdict);

}  // namespace tavrel
