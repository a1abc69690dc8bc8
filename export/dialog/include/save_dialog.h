// The save dialog seam: asks the user to confirm the path of the MP3 file to write.
// Windows shows the system's Save dialog; Linux a graphical dialog when a display is present,
// else a prompt on the controlling terminal.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

namespace tavrel {

inline constexpr std::size_t kFileNameBufferSize = 512;
// Narrow text in the system's ANSI code page (UTF-8 on Linux), always NUL-terminated.
using FileNameBuffer = std::array<char, kFileNameBufferSize>;

// Zeroes the buffer and copies `name` (up to its first NUL) into it, cut to at most 511 bytes.
// The cut never splits a multi-byte character: it moves before that character.
void SetDefaultName(FileNameBuffer& fileName, std::string_view name);

// Shows the dialog. On entry the buffer holds the proposed name; on a true return it holds the
// chosen full path. False when the user cancelled or the dialog could not be shown; the buffer's
// content is then unspecified.
bool AskSavePath(FileNameBuffer& fileName);

// The dialog that AskSavePath shows. Tests replace it to answer at once; an empty function
// restores the platform's. Returns the previous replacement (empty for the platform's).
using SaveDialog = std::function<bool(FileNameBuffer&)>;
SaveDialog SetSaveDialog(SaveDialog dialog);

// The platform's dialog, chosen by the build.
bool ShowPlatformSaveDialog(FileNameBuffer& fileName);

}  // namespace tavrel
