// AskSavePath: the platform's dialog unless a test has put another in its place.
#include "save_dialog.h"
#include "immortal.h"

namespace tavrel {

Seam<SaveDialog>& SaveDialogSeam() {
    static Immortal<Seam<SaveDialog>> seam(MakePlatformSaveDialog);
    return seam.get();
}

bool AskSavePath(FileNameBuffer& fileName) {
    return SaveDialogSeam().Current()->Ask(fileName);
}

}  // namespace tavrel
