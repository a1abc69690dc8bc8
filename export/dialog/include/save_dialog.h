// The save dialog seam: asks the user to confirm the path of the MP3 file to write.
// Windows shows the system's Save dialog; Linux a graphical dialog when a display is present,
// else a prompt on the controlling terminal.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "seam.h"

namespace tavrel {

inline constexpr std::size_t kFileNameBufferSize = 512;
// Narrow text in the system's ANSI code page (UTF-8 on Linux), always NUL-terminated.
using FileNameBuffer = std::array<char, kFileNameBufferSize>;

// Zeroes the buffer and copies `name` (up to its first NUL) into it, cut to at most 511 bytes.
// The cut never splits a multi-byte character: it moves before that character.
void SetDefaultName(FileNameBuffer& fileName, std::string_view name);

class SaveDialog {
  public:
    virtual ~SaveDialog() = default;
    // Shows the dialog. On entry the buffer holds the proposed name; on a true return it holds
    // the chosen full path. False when the user cancelled or the dialog could not be shown; the
    // buffer's content is then unspecified.
    virtual bool Ask(FileNameBuffer& fileName) = 0;
};

// The platform's dialog (chosen by the build).
std::shared_ptr<SaveDialog> MakePlatformSaveDialog();

// The dialog that AskSavePath shows: the platform's unless replaced.
Seam<SaveDialog>& SaveDialogSeam();

// Shows the current dialog (see SaveDialog::Ask).
bool AskSavePath(FileNameBuffer& fileName);

// A dialog that answers through a function, for callers that answer at once.
class AnsweringSaveDialog final : public SaveDialog {
  public:
    using Answer = std::function<bool(FileNameBuffer&)>;
    explicit AnsweringSaveDialog(Answer answer) : m_answer(std::move(answer)) {}
    bool Ask(FileNameBuffer& fileName) override { return m_answer(fileName); }

  private:
    Answer m_answer;
};

}  // namespace tavrel
