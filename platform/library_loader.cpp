#include "library_loader.h"
#include "immortal.h"

namespace tavrel {

Seam<LibraryLoader>& LibraryLoaderSeam() {
    static Immortal<Seam<LibraryLoader>> seam(MakePlatformLibraryLoader);
    return seam.get();
}

}  // namespace tavrel
