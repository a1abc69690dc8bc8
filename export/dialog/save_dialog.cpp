// AskSavePath: the platform's dialog unless a test has put another in its place.
#include <utility>

#include "save_dialog.h"

namespace tavrel {

namespace {

SaveDialog& Replacement() {
    static SaveDialog replacement;
    return replacement;
}

}  // namespace

SaveDialog SetSaveDialog(SaveDialog dialog) {
    return std::exchange(Replacement(), std::move(dialog));
}

bool AskSavePath(FileNameBuffer& fileName) {
    const SaveDialog& replacement = Replacement();
    if (replacement) {
        return replacement(fileName);
    }
    return ShowPlatformSaveDialog(fileName);
}

}  // namespace tavrel
