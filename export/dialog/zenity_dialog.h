// The graphical Save dialog on Linux: zenity's file chooser in save mode.
#pragma once

#include <string>

#include "local_dialog_texts.h"
#include "save_dialog.h"

namespace tavrel {

enum class GraphicalOutcome {
    kChosen,       // the user confirmed a path that the rules accept
    kCancelled,    // cancelled, or the answer was refused
    kUnavailable,  // no dialog came up: zenity could not be started or could not open a display
};

struct GraphicalAnswer {
    GraphicalOutcome outcome = GraphicalOutcome::kUnavailable;
    // For kUnavailable, why: zenity's own words where it said any.
    std::string whyUnavailable;
};

// Shows the dialog proposing the name in `fileName`; on kChosen the buffer holds the full path.
GraphicalAnswer AskSavePathGraphically(FileNameBuffer& fileName, const LocalDialogTexts& texts);

}  // namespace tavrel
