// The Save dialog on a text terminal: a prompt on the controlling terminal (/dev/tty).
#pragma once

#include <string_view>

#include "local_dialog_texts.h"
#include "save_dialog.h"

namespace tavrel {

// Proposes the name in `fileName`; an empty answer takes it. A refused answer is explained and
// asked again; an existing file is replaced only after a "y". False when the process has no
// controlling terminal or the input ends (end of file, error). `whyNotGraphical`, when not
// empty, is shown first: why the graphical dialog did not come up.
bool AskSavePathOnTerminal(FileNameBuffer& fileName, const LocalDialogTexts& texts,
                           std::string_view whyNotGraphical = {});

}  // namespace tavrel
