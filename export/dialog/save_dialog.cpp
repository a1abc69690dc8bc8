// AskSavePath: the platform's dialog unless a test has put another in its place.
#include "save_dialog.h"

namespace tavrel {

Seam<SaveDialog>& SaveDialogSeam() {
    static Seam<SaveDialog> seam(MakePlatformSaveDialog);
    return seam;
}

bool AskSavePath(FileNameBuffer& fileName) {
    return SaveDialogSeam().Current()->Ask(fileName);
}

}  // namespace tavrel
