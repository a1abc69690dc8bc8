#include "registry_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tavrel::com {
namespace {

constexpr const char* kHeader = "TAVREL-REGISTRY 1";
constexpr const char* kRoot = "HKEY_CLASSES_ROOT";

char Folded(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Parent(const std::string& path) {
    const auto cut = path.rfind('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool StartsWithKey(const std::string& path, const std::string& key) {
    if (path.size() <= key.size() || path[key.size()] != '\\') {
        return false;
    }
    return !RegistryNameLess{}(path.substr(0, key.size()), key) &&
           !RegistryNameLess{}(key, path.substr(0, key.size()));
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            static const char kDigits[] = "0123456789ABCDEF";
            out += "\\x";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = Folded(c);
    return (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}

// Reads a quoted string starting at text[pos]; leaves pos after the closing quote.
bool Unquote(const std::string& text, std::size_t& pos, std::string& out) {
    if (pos >= text.size() || text[pos] != '"') {
        return false;
    }
    ++pos;
    out.clear();
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '"') {
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= text.size()) {
            return false;
        }
        const char escaped = text[pos++];
        if (escaped == '\\' || escaped == '"') {
            out += escaped;
        } else if (escaped == 'x' && text.size() - pos >= 2 && HexValue(text[pos]) >= 0 &&
                   HexValue(text[pos + 1]) >= 0) {
            out += static_cast<char>(HexValue(text[pos]) * 16 + HexValue(text[pos + 1]));
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

bool ValidKeyPath(const std::string& path) {
    if (!StartsWithKey(path + "\\", kRoot) && path != kRoot) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const auto end = path.find('\\', start);
        const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        if (part.empty()) {
            return false;
        }
        for (const char c : part) {
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
        }
        if (end == std::string::npos) {
            return true;
        }
        start = end + 1;
    }
}

std::string ErrnoText(int code) {
    return std::strerror(code);
}

HRESULT ErrorFromErrno(int code, HRESULT otherwise) {
    return (code == EACCES || code == EPERM || code == EROFS) ? E_ACCESSDENIED : otherwise;
}

// Reads the file into `text`; S_FALSE when it does not exist.
HRESULT ReadText(const std::string& path, std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return S_FALSE;
        }
        const int code = errno;
        error = "cannot read the registry file " + path + ": " + ErrnoText(code);
        return ErrorFromErrno(code, REGDB_E_READREGDB);
    }
    text.clear();
    char buffer[8192];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            ::close(fd);
            error = "cannot read the registry file " + path + ": " + ErrnoText(code);
            return ErrorFromErrno(code, REGDB_E_READREGDB);
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return S_OK;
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

HRESULT WriteAtomically(const std::string& path, const std::string& text, std::string& error) {
    const std::string folder = path.substr(0, path.rfind('/'));
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        const int code = errno;
        error = "cannot write in " + folder + ": " + ErrnoText(code);
        return ErrorFromErrno(code, REGDB_E_WRITEREGDB);
    }
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    const int code = errno;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int failure = written ? errno : code;
        ::unlink(temporary.c_str());
        error = "cannot write the registry file " + path + ": " + ErrnoText(failure);
        return ErrorFromErrno(failure, REGDB_E_WRITEREGDB);
    }
    // Make the rename itself durable.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return S_OK;
}

// An exclusive lock on the registry's lock file for as long as it lives.
class RegistryLock {
  public:
    explicit RegistryLock(const std::string& path)
        : m_fd(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~RegistryLock() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

  private:
    int m_fd;
};

}  // namespace

bool RegistryNameLess::operator()(const std::string& a, const std::string& b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The separator sorts first, so that a key's subkeys follow it directly.
        const char ca = a[i] == '\\' ? '\1' : Folded(a[i]);
        const char cb = b[i] == '\\' ? '\1' : Folded(b[i]);
        if (ca != cb) {
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
        }
    }
    return a.size() < b.size();
}

bool RegistryTree::HasKey(const std::string& path) const {
    return m_keys.count(path) != 0;
}

void RegistryTree::CreateKey(const std::string& path) {
    for (std::string key = path; !key.empty(); key = Parent(key)) {
        m_keys.try_emplace(key);
    }
}

void RegistryTree::SetValue(const std::string& path, const std::string& name,
                            const std::string& value) {
    CreateKey(path);
    m_keys[path][name] = value;
}

std::optional<std::string> RegistryTree::GetValue(const std::string& path,
                                                  const std::string& name) const {
    const auto key = m_keys.find(path);
    if (key == m_keys.end()) {
        return std::nullopt;
    }
    const auto value = key->second.find(name);
    if (value == key->second.end()) {
        return std::nullopt;
    }
    return value->second;
}

void RegistryTree::DeleteValue(const std::string& path, const std::string& name) {
    const auto key = m_keys.find(path);
    if (key != m_keys.end()) {
        key->second.erase(name);
    }
}

void RegistryTree::DeleteTree(const std::string& path) {
    auto key = m_keys.find(path);
    if (key == m_keys.end()) {
        return;
    }
    key = m_keys.erase(key);
    while (key != m_keys.end() && StartsWithKey(key->first, path)) {
        key = m_keys.erase(key);
    }
}

std::vector<std::string> RegistryTree::Subkeys(const std::string& path) const {
    std::vector<std::string> names;
    auto key = m_keys.upper_bound(path);
    for (; key != m_keys.end() && StartsWithKey(key->first, path); ++key) {
        const std::string rest = key->first.substr(path.size() + 1);
        if (rest.find('\\') == std::string::npos) {
            names.push_back(rest);
        }
    }
    return names;
}

const RegistryTree::Values* RegistryTree::ValuesOf(const std::string& path) const {
    const auto key = m_keys.find(path);
    return key == m_keys.end() ? nullptr : &key->second;
}

std::string RegistryTree::Serialize() const {
    std::string text = std::string(kHeader) + "\n";
    text += "; COM registration of Tavrel's runtime. Written by registration; edit with care.\n";
    for (const auto& [path, values] : m_keys) {
        text += "\n[" + path + "]\n";
        for (const auto& [name, value] : values) {
            text += (name.empty() ? std::string("@") : Quoted(name)) + "=" + Quoted(value) + "\n";
        }
    }
    return text;
}

std::string RegistryTree::Parse(const std::string& text) {
    m_keys.clear();
    std::istringstream lines(text);
    std::string line;
    std::size_t number = 0;
    const std::string* currentKey = nullptr;
    const auto fail = [&](const std::string& what) {
        m_keys.clear();
        return "line " + std::to_string(number) + ": " + what;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (number == 1) {
            if (line != kHeader) {
                return fail(std::string("expected the header \"") + kHeader + "\"");
            }
            continue;
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            if (line.back() != ']') {
                return fail("a key line must end with ']'");
            }
            const std::string path = line.substr(1, line.size() - 2);
            if (!ValidKeyPath(path)) {
                return fail("not a key under HKEY_CLASSES_ROOT: " + path);
            }
            CreateKey(path);
            currentKey = &m_keys.find(path)->first;
            continue;
        }
        if (currentKey == nullptr) {
            return fail("a value before the first key");
        }
        std::string name;
        std::size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (!Unquote(line, pos, name) || name.empty()) {
            return fail("expected @= or \"name\"=");
        }
        std::string value;
        if (pos >= line.size() || line[pos] != '=' || !Unquote(line, ++pos, value) ||
            pos != line.size()) {
            return fail("expected =\"value\" and nothing after it");
        }
        Values& values = m_keys[*currentKey];
        if (!values.emplace(name, value).second) {
            return fail("the value " + (name.empty() ? std::string("@") : name) +
                        " is given twice");
        }
    }
    if (number == 0) {
        return fail(std::string("expected the header \"") + kHeader + "\"");
    }
    return {};
}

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

HRESULT ReadRegistryFile(RegistryTree& tree, std::string& error) {
    const std::string path = RegistryFilePath(error);
    if (path.empty()) {
        return REGDB_E_READREGDB;
    }
    return LoadTree(path, tree, error);
}

HRESULT UpdateRegistryFile(const std::function<void(RegistryTree&)>& change, std::string& error) {
    const std::string path = RegistryFilePath(error);
    if (path.empty()) {
        return REGDB_E_WRITEREGDB;
    }
    const std::string folder = path.substr(0, path.rfind('/'));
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
    RegistryLock lock(path);
    RegistryTree tree;
    hr = LoadTree(path, tree, error);
    if (FAILED(hr)) {
        return hr;
    }
    const std::string before = tree.Serialize();
    change(tree);
    const std::string after = tree.Serialize();
    if (after == before) {
        return S_OK;  // nothing to write
    }
    return WriteAtomically(path, after, error);
}

}  // namespace tavrel::com
