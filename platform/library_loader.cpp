#include "library_loader.h"

namespace tavrel {

Seam<LibraryLoader>& LibraryLoaderSeam() {
    static Seam<LibraryLoader> seam(MakePlatformLibraryLoader);
    return seam;
}

}  // namespace tavrel
