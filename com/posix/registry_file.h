// The registry of a system without one: the keys and string values that registration writes
// under HKEY_CLASSES_ROOT, kept in a text file of the user's.
//
// The file ($XDG_CONFIG_HOME/tavrel/registry, by default ~/.config/tavrel/registry), read over
// the system-wide ones (tavrel/registry in each folder of $XDG_CONFIG_DIRS, by default /etc/xdg,
// which an installed package provides): a key's values in the user's file win.
//
//   TAVREL-REGISTRY 1
//   ; comment
//   [HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32]
//   @="/usr/lib/libtavrel.so"
//   "ThreadingModel"="Apartment"
//
// A line "[path]" starts a key; "@=" sets its default value and "name"= a named value. Strings
// are in double quotes with \\, \" and \xHH escapes. Key and value names compare without
// regard to case, as in the platform's registry. Anything else makes the file corrupt: it is then
// reported with its line and never rewritten.
//
// The file names the module that every creation loads, so it is the user's alone: it is written
// 0600, its new folders 0700, and a file that others may write is not used (registry_trust.h).
// Only a regular file of at most 16 MiB is read. A registry that is a
// symbolic link is read and written through the link: the link's target is replaced atomically
// and the link stays; a link to anything but a regular file is refused.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com_base.h"

namespace tavrel::com {

// What a registry file may hold: its size, how deep keys nest (as in the platform's registry),
// and the length of one key name.
constexpr std::size_t kRegistryFileMaxBytes = std::size_t{16} << 20;
constexpr std::size_t kRegistryKeyMaxDepth = 512;
constexpr std::size_t kRegistryKeyNameMaxLength = 255;

// Compares registry names (key paths, value names) without regard to ASCII case.
struct RegistryNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class RegistryTree {
  public:
    using Values = std::map<std::string, std::string, RegistryNameLess>;  // "" is the default

    bool HasKey(const std::string& path) const;
    // Creates the key and every key above it.
    void CreateKey(const std::string& path);
    void SetValue(const std::string& path, const std::string& name, const std::string& value);
    std::optional<std::string> GetValue(const std::string& path, const std::string& name) const;
    void DeleteValue(const std::string& path, const std::string& name);
    // Deletes the key with everything below it.
    void DeleteTree(const std::string& path);
    // Names of the keys directly below the path.
    std::vector<std::string> Subkeys(const std::string& path) const;
    const Values* ValuesOf(const std::string& path) const;
    // Adds the other tree's keys and values; its values replace this tree's.
    void Overlay(const RegistryTree& other);

    std::string Serialize() const;
    // Empty on success, else what is wrong, with the line number.
    std::string Parse(const std::string& text);

  private:
    // Creates the key and the parents it lacks; returns the bytes of the new keys' paths.
    std::size_t AddKey(const std::string& path);

    std::map<std::string, Values, RegistryNameLess> m_keys;
};

// Where the user's registry file is; empty (with `error` set) when no home directory is known.
std::string RegistryFilePath(std::string& error);

// Reads the registry file, applies `change` and writes the result atomically (temporary file in
// the same folder, flushed, renamed over the old one, always mode 0600), under the lock file
// beside it ("registry.lock") so that two processes do not interleave; without the lock nothing
// is written. Temporary files that a writer killed mid-update left are removed. A missing file
// counts as empty. A file that cannot be read, is corrupt or is not to be trusted (owner, mode,
// folders: registry_trust.h) is left as it is: the result is an error HRESULT and `error` says
// what and where. Inside a RegistryTransaction the change is only made in memory.
HRESULT UpdateRegistryFile(const std::function<void(RegistryTree&)>& change, std::string& error);

class PendingUpdate;

// Gathers the updates that this thread makes while it lives into one: the first reads the
// user's file under its lock, which is then held; each changes the tree in memory; Commit writes
// the result at once. Without Commit nothing is written, so a step that fails leaves the
// registry as it was. A transaction opened while another is open on the thread joins that one.
class RegistryTransaction {
  public:
    RegistryTransaction();
    ~RegistryTransaction();
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;
    HRESULT Commit(std::string& error);

  private:
    std::unique_ptr<PendingUpdate> m_update;  // null when joined to an outer one
};

// The system-wide registry files, most important first ($XDG_CONFIG_DIRS, else /etc/xdg; only
// absolute folders count).
std::vector<std::string> SystemRegistryFilePaths();

// Reads the system-wide registry files and the user's over them (a later file's values replace
// an earlier one's); missing files count as empty. Registration writes the user's file only.
// A system-wide file that cannot be reached (no permission, a path through a file, a loop of
// links) or is not to be trusted is passed over, so that it blocks nobody's own classes:
// `passedOver`, when given, then names each such file with why ("; " between them), for the
// message of a look-up that finds nothing. A corrupt one, and any fault of the user's own file,
// is an error.
HRESULT ReadRegistryFile(RegistryTree& tree, std::string& error, std::string* passedOver = nullptr);

}  // namespace tavrel::com
