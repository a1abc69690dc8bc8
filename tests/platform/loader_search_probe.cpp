// loader_search_probe NAME SYMBOL [NAME SYMBOL ...]: loads each NAME through the platform's
// loader and prints "NAME=FILE", the file its SYMBOL came from, or "NAME=none". The loader's
// search reads LD_LIBRARY_PATH as the process started, so each case needs a process of its own.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "library_loader.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: loader_search_probe NAME SYMBOL [NAME SYMBOL ...]\n");
        return 2;
    }
    auto loader = tavrel::MakePlatformLibraryLoader();
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* file = "none";
        auto library = loader->Load(argv[i]);
        tavrel::LibraryFunction function = library ? library->Find(argv[i + 1]) : nullptr;
        void* address = nullptr;
        std::memcpy(&address, &function, sizeof address);
        Dl_info info{};
        if (address != nullptr && dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
            file = info.dli_fname;
        }
        std::printf("%s=%s\n", argv[i], file);
    }
    return 0;
}
