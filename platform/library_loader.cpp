#include "library_loader.h"

#include <mutex>

namespace tavrel {
namespace {

std::mutex& LoaderLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<LibraryLoader>& CurrentLoaderSlot() {
    static std::shared_ptr<LibraryLoader> loader;
    return loader;
}

}  // namespace

std::shared_ptr<LibraryLoader> CurrentLibraryLoader() {
    std::lock_guard<std::mutex> guard(LoaderLock());
    auto& slot = CurrentLoaderSlot();
    if (!slot) {
        slot = MakePlatformLibraryLoader();
    }
    return slot;
}

std::shared_ptr<LibraryLoader> SetCurrentLibraryLoader(std::shared_ptr<LibraryLoader> loader) {
    std::lock_guard<std::mutex> guard(LoaderLock());
    auto& slot = CurrentLoaderSlot();
    auto previous = slot ? slot : MakePlatformLibraryLoader();
    slot = loader ? std::move(loader) : MakePlatformLibraryLoader();
    return previous;
}

}  // namespace tavrel
