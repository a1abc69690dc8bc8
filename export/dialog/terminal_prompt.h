// The Save dialog on a text terminal: a prompt on the controlling terminal (/dev/tty).
#pragma once

#include "local_dialog_texts.h"
#include "save_dialog.h"

namespace tavrel {

// Proposes the name in `fileName`; an empty answer takes it. A refused answer is explained and
// asked again; an existing file is replaced only after a "y". False when the process has no
// controlling terminal or the input ends (end of file, error).
bool AskSavePathOnTerminal(FileNameBuffer& fileName, const LocalDialogTexts& texts);

}  // namespace tavrel
