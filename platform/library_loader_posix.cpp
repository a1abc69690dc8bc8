// dlopen, dlsym and dlclose. A bare name is never handed to dlopen: its own search reads an
// empty or relative LD_LIBRARY_PATH or RUNPATH entry as the current directory. The name is
// tried beside this module (found with dladdr), then in each trusted folder of the loader's
// own search list for this module (dlinfo: LD_LIBRARY_PATH unless the program runs in secure
// mode, this module's RUNPATH, the system's default folders), then in the folders of the
// loader's configuration, which its cache covers, each by its full path. Only a regular file
// is handed to dlopen.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "library_loader.h"
#include "library_search.h"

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

// dlopen opens and reads whatever it is given: on a named pipe it waits for a writer that may
// never come, on a device it may read without end. The file is looked at first, opened without
// waiting (a pipe opens at once then) and never read.
bool IsRegularFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat state {};
    const bool known = ::fstat(fd, &state) == 0;
    const int code = errno;
    ::close(fd);
    if (!known) {
        error = path + ": " + std::strerror(code);
        return false;
    }
    if (!S_ISREG(state.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    return true;
}

std::unique_ptr<LoadedLibrary> Open(const std::string& path, std::string& error) {
    if (!IsRegularFile(path, error)) {
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : path + ": cannot be loaded";
        return nullptr;
    }
    return std::make_unique<PosixLibrary>(handle);
}

// The file of the shared object or program that holds this code, and a handle to it that
// does not keep it loaded longer than it is.
class OwnModule {
  public:
    OwnModule() {
        static const int anchor = 0;
        Dl_info info{};
        link_map* module = nullptr;
        if (dladdr1(&anchor, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 ||
            module == nullptr || module->l_name == nullptr) {
            return;
        }
        if (module->l_name[0] == '\0') {
            // The main program has no name in its link map.
            std::error_code error;
            m_path = std::filesystem::read_symlink("/proc/self/exe", error);
            m_handle = dlopen(nullptr, RTLD_LAZY);
        } else {
            m_path = module->l_name;
            m_handle = dlopen(module->l_name, RTLD_LAZY | RTLD_NOLOAD);
        }
    }
    ~OwnModule() {
        if (m_handle != nullptr) {
            dlclose(m_handle);
        }
    }
    OwnModule(const OwnModule&) = delete;
    OwnModule& operator=(const OwnModule&) = delete;

    // Empty if unknown. A relative name cannot be trusted (the current directory may have
    // changed since it was loaded), so it is not used.
    std::string Folder() const {
        return m_path.is_absolute() ? m_path.parent_path().string() : std::string();
    }

    // The folders dlopen would search for a bare name asked for by this module, in its order,
    // as the loader reports them; empty if it cannot say.
    std::vector<std::string> LoaderSearchList() const {
        std::vector<std::string> folders;
        Dl_serinfo size{};
        if (m_handle == nullptr || dlinfo(m_handle, RTLD_DI_SERINFOSIZE, &size) != 0 ||
            size.dls_size < sizeof(Dl_serinfo)) {
            return folders;
        }
        // Dl_serinfo ends in an array of entries whose names follow in the same block.
        std::vector<Dl_serinfo> block((size.dls_size + sizeof(Dl_serinfo) - 1) /
                                      sizeof(Dl_serinfo));
        Dl_serinfo* info = block.data();
        info->dls_size = size.dls_size;
        info->dls_cnt = size.dls_cnt;
        if (dlinfo(m_handle, RTLD_DI_SERINFO, info) != 0) {
            return folders;
        }
        for (unsigned int i = 0; i < info->dls_cnt; ++i) {
            if (const char* name = info->dls_serpath[i].dls_name; name != nullptr) {
                folders.emplace_back(name);
            }
        }
        return folders;
    }

  private:
    std::filesystem::path m_path;
    void* m_handle = nullptr;
};

// Where a bare name is looked for, in order; never a folder relative to the current one.
std::vector<std::string> SearchFolders() {
    const OwnModule self;
    std::vector<std::string> folders;
    if (std::string folder = self.Folder(); !folder.empty()) {
        folders.push_back(std::move(folder));
    }
    for (std::string& folder : self.LoaderSearchList()) {
        folders.push_back(std::move(folder));
    }
    for (std::string& folder : ReadLoaderConfigFolders(kLoaderConfigFile)) {
        folders.push_back(std::move(folder));
    }
    return TrustedFolders(folders);
}

class PosixLibraryLoader final : public LibraryLoader {
  public:
    using LibraryLoader::Load;
    std::unique_ptr<LoadedLibrary> Load(const std::string& fileName, std::string& error) override {
        if (fileName.empty()) {
            error = "no library name was given";
            return nullptr;
        }
        if (fileName.find('\0') != std::string::npos) {
            error = "the library name holds a NUL character";
            return nullptr;
        }
        if (fileName.find('/') != std::string::npos) {
            return Open(fileName, error);
        }
        // A folder without the file is no error of its own; a file there that cannot be loaded is
        // passed over, and named if nothing else is found.
        std::string passedOver;
        for (const std::string& folder : SearchFolders()) {
            const std::string path = folder == "/" ? "/" + fileName : folder + "/" + fileName;
            std::string why;
            if (auto library = Open(path, why)) {
                return library;
            }
            struct stat state {};
            if (passedOver.empty() && ::lstat(path.c_str(), &state) == 0) {
                passedOver = why;
            }
        }
        error = fileName + ": not found beside this module nor in the trusted library folders";
        if (!passedOver.empty()) {
            error += " (passed over " + passedOver + ")";
        }
        return nullptr;
    }
};

}  // namespace

std::shared_ptr<LibraryLoader> MakePlatformLibraryLoader() {
    return std::make_shared<PosixLibraryLoader>();
}

}  // namespace tavrel
