// The registry file on disk: where it is, reading it with bounds, and replacing it atomically
// under its lock file.
#include "registry_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tavrel::com {
namespace {

// Temporary files are named after the file they replace, with this and six random characters.
constexpr const char* kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;

std::string ErrnoText(int code) {
    return std::strerror(code);
}

HRESULT ErrorFromErrno(int code, HRESULT otherwise) {
    return (code == EACCES || code == EPERM || code == EROFS) ? E_ACCESSDENIED : otherwise;
}

std::string FolderOf(const std::string& path) {
    const auto cut = path.rfind('/');
    return cut == 0 ? "/" : path.substr(0, cut);
}

std::string SizeLimitText() {
    return std::to_string(kRegistryFileMaxBytes >> 20) + " MiB";
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// A file descriptor closed when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now; false (with errno set) when closing reports an error.
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int m_fd;
};

// Reads the file into `text`; S_FALSE when it does not exist. Only a regular file is read (a
// device or a pipe would never end or never answer), and only up to the size limit.
HRESULT ReadText(const std::string& path, std::string& text, std::string& error) {
    const std::string cannot = "cannot read the registry file " + path + ": ";
    // Without O_NONBLOCK, opening a pipe waits for a writer.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            return S_FALSE;
        }
        const int code = errno;
        error = cannot + ErrnoText(code);
        return ErrorFromErrno(code, REGDB_E_READREGDB);
    }
    struct stat state {};
    if (::fstat(fd.get(), &state) != 0) {
        const int code = errno;
        error = cannot + ErrnoText(code);
        return ErrorFromErrno(code, REGDB_E_READREGDB);
    }
    if (!S_ISREG(state.st_mode)) {
        error = cannot + "it is not a regular file";
        return REGDB_E_READREGDB;
    }
    const auto tooLarge = [&] {
        error = cannot + "it is larger than " + SizeLimitText();
        return REGDB_E_READREGDB;
    };
    if (static_cast<std::uintmax_t>(state.st_size) > kRegistryFileMaxBytes) {
        return tooLarge();
    }
    text.clear();
    char buffer[8192];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0) {
            return S_OK;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            error = cannot + ErrnoText(code);
            return ErrorFromErrno(code, REGDB_E_READREGDB);
        }
        // The file may have grown since fstat.
        if (static_cast<std::size_t>(got) > kRegistryFileMaxBytes - text.size()) {
            return tooLarge();
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

HRESULT LoadTree(const std::string& path, RegistryTree& tree, std::string& error) {
    std::string text;
    const HRESULT hr = ReadText(path, text, error);
    if (hr != S_OK) {
        return FAILED(hr) ? hr : S_OK;
    }
    if (text.empty()) {
        return S_OK;  // an empty file holds nothing that could be lost
    }
    const std::string problem = tree.Parse(text);
    if (!problem.empty()) {
        error =
            "the registry file " + path + " is corrupt (" + problem + "); it was left unchanged";
        return REGDB_E_INVALIDVALUE;
    }
    return S_OK;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

HRESULT MakeFolder(const std::string& folder, std::string& error) {
    // Each missing folder on the way, as mkdir -p does.
    for (std::size_t cut = 1; cut <= folder.size(); ++cut) {
        if (cut != folder.size() && folder[cut] != '/') {
            continue;
        }
        const std::string part = folder.substr(0, cut);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            const int code = errno;
            error = "cannot create the folder " + part + ": " + ErrnoText(code);
            return ErrorFromErrno(code, REGDB_E_WRITEREGDB);
        }
    }
    return S_OK;
}

// The file that an update replaces: the registry file itself, or the regular file its symbolic
// link leads to (so that the link stays and the file it names is what changes).
struct UpdateTarget {
    std::string path;
    bool exists = false;
    struct stat state {};
};

HRESULT ResolveTarget(const std::string& path, UpdateTarget& target, std::string& error) {
    const std::string cannot = "cannot update the registry file " + path + ": ";
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT) {
            target.path = path;
            return S_OK;
        }
        const int code = errno;
        error = cannot + ErrnoText(code);
        return ErrorFromErrno(code, REGDB_E_WRITEREGDB);
    }
    target.path = path;
    if (!S_ISLNK(link.st_mode)) {
        // Anything but a regular file is refused when it is read.
        target.exists = S_ISREG(link.st_mode);
        target.state = link;
        return S_OK;
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (resolved == nullptr) {
        const int code = errno;
        error = cannot + (code == ENOENT
                              ? std::string("it is a symbolic link to a file that does not exist; "
                                            "create that file or remove the link")
                              : "its symbolic link cannot be followed: " + ErrnoText(code));
        return ErrorFromErrno(code, REGDB_E_WRITEREGDB);
    }
    target.path = resolved.get();
    // Checked before the lock file is made beside it: a link to /dev/null gets no lock in /dev.
    if (::stat(target.path.c_str(), &target.state) != 0) {
        const int code = errno;
        error = cannot + ErrnoText(code);
        return ErrorFromErrno(code, REGDB_E_WRITEREGDB);
    }
    if (!S_ISREG(target.state.st_mode)) {
        error =
            cannot + "its symbolic link leads to " + target.path + ", which is not a regular file";
        return REGDB_E_WRITEREGDB;
    }
    target.exists = true;
    return S_OK;
}

// Removes what a writer killed between creating its temporary file and renaming it left behind.
// Called under the lock, when no other writer can be between those steps.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string prefix = target.substr(target.rfind('/') + 1) + kTemporaryMark;
    const std::unique_ptr<DIR, FolderCloser> listing(::opendir(folder.c_str()));
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + kTemporaryRandomLength ||
            name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        struct stat state {};
        const int folderFd = ::dirfd(listing.get());
        if (::fstatat(folderFd, name.c_str(), &state, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(state.st_mode) && state.st_uid == ::geteuid()) {
            ::unlinkat(folderFd, name.c_str(), 0);
        }
    }
}

HRESULT WriteAtomically(const UpdateTarget& target, const std::string& text, std::string& error) {
    const std::string& path = target.path;
    const std::string folder = FolderOf(path);
    const std::string cannot = "cannot write the registry file " + path + ": ";
    if (text.size() > kRegistryFileMaxBytes) {
        error = cannot + "it would be larger than " + SizeLimitText() + "; it was left unchanged";
        return REGDB_E_WRITEREGDB;
    }
    std::string temporary = path + kTemporaryMark + std::string(kTemporaryRandomLength, 'X');
    FileDescriptor fd(::mkstemp(temporary.data()));
    if (fd.get() < 0) {
        const int code = errno;
        error = "cannot write in " + folder + ": " + ErrnoText(code);
        return ErrorFromErrno(code, REGDB_E_WRITEREGDB);
    }
    // The replaced file keeps its permissions (and, for the superuser, its owner); a new one is
    // the user's alone.
    const mode_t mode = target.exists ? (target.state.st_mode & 0777) : 0600;
    if (target.exists && ::geteuid() == 0 &&
        ::fchown(fd.get(), target.state.st_uid, target.state.st_gid) != 0) {
        // Not fatal: the file then belongs to the superuser, as a new one would.
    }
    const bool written = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), text) &&
                         ::fsync(fd.get()) == 0 && fd.Close();
    const int code = errno;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int failure = written ? errno : code;
        ::unlink(temporary.c_str());
        error = cannot + ErrnoText(failure) + "; it was left unchanged";
        return ErrorFromErrno(failure, REGDB_E_WRITEREGDB);
    }
    // Make the rename itself durable.
    const FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() >= 0) {
        ::fsync(folderFd.get());
    }
    return S_OK;
}

// An exclusive lock on the registry's lock file for as long as it lives.
class RegistryLock {
  public:
    HRESULT Acquire(const std::string& path, std::string& error) {
        const std::string cannot = "cannot open the lock file " + path + ": ";
        m_fd = std::make_unique<FileDescriptor>(
            ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
        if (m_fd->get() < 0) {
            const int code = errno;
            error = cannot + ErrnoText(code) + "; the registry was not changed";
            return ErrorFromErrno(code, REGDB_E_WRITEREGDB);
        }
        while (::flock(m_fd->get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int code = errno;
                error = "cannot lock the lock file " + path + ": " + ErrnoText(code) +
                        "; the registry was not changed";
                return REGDB_E_WRITEREGDB;
            }
        }
        return S_OK;
    }

  private:
    std::unique_ptr<FileDescriptor> m_fd;
};

}  // namespace

std::string RegistryFilePath(std::string& error) {
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const passwd* entry = ::getpwuid(::getuid());
            home = entry != nullptr ? entry->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/') {
            error = "no home folder is known (set HOME or XDG_CONFIG_HOME)";
            return {};
        }
        base = std::string(home) + "/.config";
    }
    return base + "/tavrel/registry";
}

std::vector<std::string> SystemRegistryFilePaths() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
    std::vector<std::string> paths;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        std::size_t end = list.find(':', begin);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string folder = list.substr(begin, end - begin);
        if (!folder.empty() && folder[0] == '/') {
            paths.push_back(folder + "/tavrel/registry");
        }
        begin = end + 1;
    }
    return paths;
}

HRESULT ReadRegistryFile(RegistryTree& tree, std::string& error) {
    const std::string path = RegistryFilePath(error);
    if (path.empty()) {
        return REGDB_E_READREGDB;
    }
    // The least important first, so that each later file's values win.
    std::vector<std::string> paths = SystemRegistryFilePaths();
    std::reverse(paths.begin(), paths.end());
    paths.push_back(path);
    RegistryTree merged;
    for (const std::string& file : paths) {
        RegistryTree layer;
        const HRESULT hr = LoadTree(file, layer, error);
        if (FAILED(hr)) {
            return hr;
        }
        merged.Overlay(layer);
    }
    tree = std::move(merged);
    return S_OK;
}

HRESULT UpdateRegistryFile(const std::function<void(RegistryTree&)>& change, std::string& error) {
    const std::string path = RegistryFilePath(error);
    if (path.empty()) {
        return REGDB_E_WRITEREGDB;
    }
    const std::string folder = FolderOf(path);
    struct stat folderState {};
    if (::stat(folder.c_str(), &folderState) != 0) {
        // Nothing is registered yet: create the folder only when there is something to write.
        RegistryTree empty;
        const std::string nothing = empty.Serialize();
        change(empty);
        if (empty.Serialize() == nothing) {
            return S_OK;
        }
    }
    HRESULT hr = MakeFolder(folder, error);
    if (FAILED(hr)) {
        return hr;
    }
    UpdateTarget target;
    hr = ResolveTarget(path, target, error);
    if (FAILED(hr)) {
        return hr;
    }
    RegistryLock lock;
    hr = lock.Acquire(target.path + ".lock", error);
    if (FAILED(hr)) {
        return hr;
    }
    RemoveStaleTemporaries(target.path);
    RegistryTree tree;
    hr = LoadTree(target.path, tree, error);
    if (FAILED(hr)) {
        return hr;
    }
    const std::string before = tree.Serialize();
    change(tree);
    const std::string after = tree.Serialize();
    if (after == before) {
        return S_OK;  // nothing to write
    }
    return WriteAtomically(target, after, error);
}

}  // namespace tavrel::com
