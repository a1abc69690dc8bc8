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
#include <utility>

#include "registry_trust.h"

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
// device or a pipe would never end or never answer), only up to the size limit, and only when
// it may be trusted (registry_trust.h). `passable` tells a failure for which a system-wide file
// is passed over: it cannot be reached (no permission, a path through a file, a loop of links)
// or it is not to be trusted.
HRESULT ReadText(const std::string& path, RegistryLayer layer, std::string& text,
                 std::string& error, bool& passable) {
    passable = false;
    const std::string cannot = "cannot read the registry file " + path + ": ";
    // Without O_NONBLOCK, opening a pipe waits for a writer.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            return S_FALSE;
        }
        const int code = errno;
        error = cannot + ErrnoText(code);
        passable = code == EACCES || code == EPERM || code == ENOTDIR || code == ELOOP;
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
    if (std::string why = UntrustedFileReason(path, state, layer); !why.empty()) {
        error = std::move(why);
        passable = true;
        return E_ACCESSDENIED;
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

// What a read is for: an update says that the file it refuses was left as it was.
enum class Purpose { LookUp, Update };

HRESULT LoadTree(const std::string& path, RegistryLayer layer, Purpose purpose, RegistryTree& tree,
                 std::string& error, bool& passable) {
    std::string text;
    const HRESULT hr = ReadText(path, layer, text, error, passable);
    if (hr != S_OK) {
        return FAILED(hr) ? hr : S_OK;
    }
    if (text.empty()) {
        return S_OK;  // an empty file holds nothing that could be lost
    }
    const std::string problem = tree.Parse(text);
    if (!problem.empty()) {
        error = "the registry file " + path + " is corrupt (" + problem + ")" +
                (purpose == Purpose::Update ? "; it was left unchanged" : "");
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
HRESULT ResolveTarget(const std::string& path, std::string& target, std::string& error) {
    const std::string cannot = "cannot update the registry file " + path + ": ";
    target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT) {
            return S_OK;
        }
        const int code = errno;
        error = cannot + ErrnoText(code);
        return ErrorFromErrno(code, REGDB_E_WRITEREGDB);
    }
    if (!S_ISLNK(link.st_mode)) {
        return S_OK;  // anything but a regular file is refused when it is read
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
    target = resolved.get();
    // Checked before the lock file is made beside it: a link to /dev/null gets no lock in /dev.
    struct stat state {};
    if (::stat(target.c_str(), &state) != 0) {
        const int code = errno;
        error = cannot + ErrnoText(code);
        return ErrorFromErrno(code, REGDB_E_WRITEREGDB);
    }
    if (!S_ISREG(state.st_mode)) {
        error = cannot + "its symbolic link leads to " + target + ", which is not a regular file";
        return REGDB_E_WRITEREGDB;
    }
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

HRESULT WriteAtomically(const std::string& path, const std::string& text, std::string& error) {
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
    // The user's alone, whatever the mode of the file it replaces (mkstemp's is 0600 already; a
    // link's target may have had any).
    const bool written = ::fchmod(fd.get(), 0600) == 0 && WriteAll(fd.get(), text) &&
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

HRESULT ReadRegistryFile(RegistryTree& tree, std::string& error, std::string* passedOver) {
    const std::string path = RegistryFilePath(error);
    if (path.empty()) {
        return REGDB_E_READREGDB;
    }
    // The least important first, so that each later file's values win.
    std::vector<std::string> systemPaths = SystemRegistryFilePaths();
    std::reverse(systemPaths.begin(), systemPaths.end());
    std::vector<std::string> notes;
    RegistryTree merged;
    for (const std::string& file : systemPaths) {
        RegistryTree layer;
        std::string why;
        bool passable = false;
        const HRESULT hr =
            LoadTree(file, RegistryLayer::System, Purpose::LookUp, layer, why, passable);
        if (FAILED(hr) && !passable) {
            error = std::move(why);
            return hr;
        }
        if (FAILED(hr)) {
            notes.push_back(std::move(why));  // one file the user cannot use blocks nobody
            continue;
        }
        merged.Overlay(layer);
    }
    RegistryTree own;
    bool passable = false;
    const HRESULT hr = LoadTree(path, RegistryLayer::User, Purpose::LookUp, own, error, passable);
    if (FAILED(hr)) {
        return hr;
    }
    merged.Overlay(own);
    tree = std::move(merged);
    if (passedOver != nullptr) {
        passedOver->clear();
        // The most important first, as the configuration lists them.
        for (auto note = notes.rbegin(); note != notes.rend(); ++note) {
            *passedOver += (passedOver->empty() ? "" : "; ") + *note;
        }
    }
    return S_OK;
}

// The user's file read under its lock for an update, changed in memory, written by Commit.
class PendingUpdate {
  public:
    // Creates the folder, takes the lock and reads the file (which must be one to trust). Tried
    // once: a failure is kept and given again (a second lock would wait for the first).
    HRESULT Open(const std::string& path, std::string& error) {
        if (m_tried) {
            error = m_failure;
            return m_result;
        }
        m_tried = true;
        m_result = TryOpen(path, m_failure);
        error = m_failure;
        return m_result;
    }
    bool IsOpen() const { return m_tried && SUCCEEDED(m_result); }
    RegistryTree& Tree() { return m_tree; }

    HRESULT Commit(std::string& error) {
        if (!IsOpen()) {
            return S_OK;
        }
        const std::string after = m_tree.Serialize();
        if (after == m_before) {
            return S_OK;  // nothing to write
        }
        return WriteAtomically(m_target, after, error);
    }

  private:
    HRESULT TryOpen(const std::string& path, std::string& error) {
        HRESULT hr = MakeFolder(FolderOf(path), error);
        if (FAILED(hr)) {
            return hr;
        }
        hr = ResolveTarget(path, m_target, error);
        if (FAILED(hr)) {
            return hr;
        }
        // Before the lock file is made in them.
        if (std::string why = UntrustedFolderReason(path, RegistryLayer::User); !why.empty()) {
            error = why + "; it was left unchanged";
            return E_ACCESSDENIED;
        }
        hr = m_lock.Acquire(m_target + ".lock", error);
        if (FAILED(hr)) {
            return hr;
        }
        RemoveStaleTemporaries(m_target);
        bool passable = false;
        hr = LoadTree(m_target, RegistryLayer::User, Purpose::Update, m_tree, error, passable);
        if (FAILED(hr)) {
            if (hr == E_ACCESSDENIED && passable) {
                error += "; it was left unchanged";
            }
            return hr;
        }
        m_before = m_tree.Serialize();
        return S_OK;
    }

    bool m_tried = false;
    HRESULT m_result = S_OK;
    std::string m_failure;
    std::string m_target;
    RegistryLock m_lock;
    RegistryTree m_tree;
    std::string m_before;
};

namespace {

// The transaction open on this thread, if any.
thread_local PendingUpdate* t_transaction = nullptr;

// True (with nothing done) when the user's folder does not exist yet and the change would add
// nothing: no folder is made for an update that writes nothing.
bool ChangesNothingWithoutAFolder(const std::string& path,
                                  const std::function<void(RegistryTree&)>& change) {
    struct stat folderState {};
    if (::stat(FolderOf(path).c_str(), &folderState) == 0) {
        return false;
    }
    RegistryTree empty;
    const std::string nothing = empty.Serialize();
    change(empty);
    return empty.Serialize() == nothing;
}

}  // namespace

HRESULT UpdateRegistryFile(const std::function<void(RegistryTree&)>& change, std::string& error) {
    const std::string path = RegistryFilePath(error);
    if (path.empty()) {
        return REGDB_E_WRITEREGDB;
    }
    PendingUpdate single;
    PendingUpdate& update = t_transaction != nullptr ? *t_transaction : single;
    if (!update.IsOpen()) {
        if (ChangesNothingWithoutAFolder(path, change)) {
            return S_OK;
        }
        const HRESULT hr = update.Open(path, error);
        if (FAILED(hr)) {
            return hr;
        }
    }
    change(update.Tree());
    return &update == &single ? single.Commit(error) : S_OK;
}

RegistryTransaction::RegistryTransaction() {
    if (t_transaction == nullptr) {
        m_update = std::make_unique<PendingUpdate>();
        t_transaction = m_update.get();
    }
}

RegistryTransaction::~RegistryTransaction() {
    if (m_update != nullptr) {
        t_transaction = nullptr;
    }
}

HRESULT RegistryTransaction::Commit(std::string& error) {
    if (m_update == nullptr) {
        return S_OK;  // the outer transaction writes
    }
    t_transaction = nullptr;
    const HRESULT hr = m_update->Commit(error);
    m_update.reset();  // releases the lock
    return hr;
}

}  // namespace tavrel::com
