// The library loader seam: load a shared library by file name, look up its exports by name,
// unload it. One implementation per platform, chosen by the build. The encoder binding,
// tavrel-regsvr and the tests load through the seam (LibraryLoaderSeam()); the client library
// loads its modules with a platform loader of its own (MakePlatformLibraryLoader()), kept as
// long as its modules, so that no replacement of the seam can unload code that a module runs.
#pragma once

#include <memory>
#include <string>

#include "seam.h"

namespace tavrel {

// An exported function as one type for every entry point; the caller casts it to the entry
// point's own type.
using LibraryFunction = void (*)();

// A loaded library; destroying it unloads the library.
class LoadedLibrary {
  public:
    virtual ~LoadedLibrary() = default;
    // The export of that name, or null when the library does not export it.
    virtual LibraryFunction Find(const char* name) = 0;
};

class LibraryLoader {
  public:
    virtual ~LibraryLoader() = default;
    // Loads a library, or returns null. A bare file name is looked for first in the folder of
    // the module that holds this code, then in the system's library folders (on Windows the
    // safe search, then the Windows folder and each absolute folder of PATH); never in the
    // current directory, whatever the environment's search path says. A name with a folder is
    // loaded from that folder only. On Linux only a regular file is loaded: a named pipe or a
    // device is refused without being read (a bare name's search passes over it). On failure
    // `error` says why (the system's text where it gives one).
    virtual std::unique_ptr<LoadedLibrary> Load(const std::string& fileName,
                                                std::string& error) = 0;
    // The same, for a caller that needs no reason.
    std::unique_ptr<LoadedLibrary> Load(const std::string& fileName) {
        std::string error;
        return Load(fileName, error);
    }
};

// The platform's loader (chosen by the build).
std::shared_ptr<LibraryLoader> MakePlatformLibraryLoader();

// The current loader: the platform's unless replaced.
Seam<LibraryLoader>& LibraryLoaderSeam();

}  // namespace tavrel
