// The graphical Save dialog on Linux: zenity's file chooser in save mode.
#pragma once

#include <string>

#include "local_dialog_texts.h"
#include "save_dialog.h"

namespace tavrel {

enum class GraphicalOutcome {
    kChosen,       // the user confirmed a path that the rules accept
    kCancelled,    // cancelled, or the answer was refused
    kUnavailable,  // zenity could not be started
};

// Shows the dialog proposing the name in `fileName`; on kChosen the buffer holds the full path.
GraphicalOutcome AskSavePathGraphically(FileNameBuffer& fileName, const LocalDialogTexts& texts);

}  // namespace tavrel
