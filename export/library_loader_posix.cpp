// dlopen, dlsym and dlclose. A bare name is tried beside this module first (found with
// dladdr), then by dlopen's own search, which never looks in the current directory.
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <filesystem>

#include "library_loader.h"

namespace tavrel {
namespace {

class PosixLibrary final : public LoadedLibrary {
  public:
    explicit PosixLibrary(void* handle) : m_handle(handle) {}
    ~PosixLibrary() override { dlclose(m_handle); }
    PosixLibrary(const PosixLibrary&) = delete;
    PosixLibrary& operator=(const PosixLibrary&) = delete;

    LibraryFunction Find(const char* name) override {
        if (name == nullptr) {
            return nullptr;
        }
        void* address = dlsym(m_handle, name);
        // POSIX guarantees that a function's address survives the trip through void*.
        LibraryFunction function = nullptr;
        static_assert(sizeof function == sizeof address);
        std::memcpy(&function, &address, sizeof function);
        return function;
    }

  private:
    void* m_handle;
};

std::unique_ptr<LoadedLibrary> Open(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    return std::make_unique<PosixLibrary>(handle);
}

// The folder of the shared object or program that holds this code; empty if unknown. A
// relative name cannot be trusted (the current directory may have changed), so it is not used.
std::string OwnModuleFolder() {
    static const int anchor = 0;
    Dl_info info{};
    link_map* module = nullptr;
    if (dladdr1(&anchor, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 ||
        module == nullptr || module->l_name == nullptr) {
        return {};
    }
    std::filesystem::path path = module->l_name;
    if (path.empty()) {
        // The main program has no name in its link map.
        std::error_code error;
        path = std::filesystem::read_symlink("/proc/self/exe", error);
    }
    if (!path.is_absolute()) {
        return {};
    }
    return path.parent_path().string();
}

class PosixLibraryLoader final : public LibraryLoader {
  public:
    std::unique_ptr<LoadedLibrary> Load(const std::string& fileName) override {
        if (fileName.empty() || fileName.find('\0') != std::string::npos) {
            return nullptr;
        }
        if (fileName.find('/') != std::string::npos) {
            return Open(fileName);
        }
        if (const std::string folder = OwnModuleFolder(); !folder.empty()) {
            if (auto library = Open(folder + "/" + fileName)) {
                return library;
            }
        }
        return Open(fileName);
    }
};

}  // namespace

std::shared_ptr<LibraryLoader> MakePlatformLibraryLoader() {
    return std::make_shared<PosixLibraryLoader>();
}

}  // namespace tavrel
