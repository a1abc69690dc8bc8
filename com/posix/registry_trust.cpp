/*
 * Judges a registry file by the owner and write bits of the file itself and of the folders leading
 * to it, and answers in text: empty means usable, anything else is a complete refusal message.
 * UntrustedFileReason tests the state it is given and then hands the path to
 * UntrustedFolderReason, which can also be called alone. That one resolves the folder and lets
 * CheckFolders climb from it, then climbs a second time from the target's folder if the path is a
 * link. The helpers return bare clauses such as "its folder ...", which Refusal completes with the
 * file's name.
 */
#include "registry_trust.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tavrel::com {
namespace {

std::string ModeText(mode_t mode) {
    char text[16];
    // The mask drops the file type bits but keeps the sticky and set-id bits: st_mode 0100664
    // gives "0664", and 041777 gives "1777".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The user's entry in the user database; getpwuid's own buffer is shared by every thread.
struct UserEntry {
    // The pointers in `entry` lead into `buffer`, so its texts last only as long as this object
    // and must be copied out before it goes.
    passwd entry{};
    char buffer[4096];
    bool found = false;
    explicit UserEntry(uid_t user) {
        passwd* result = nullptr;
        // A user without an entry gives return value 0 with a null result, so both are tested.
        found =
            ::getpwuid_r(user, &entry, buffer, sizeof buffer, &result) == 0 && result != nullptr;
    }
};

std::string OwnerText(uid_t owner) {
    const UserEntry user(owner);
    return "user " + std::to_string(owner) +
           (user.found ? std::string(" (") + user.entry.pw_name + ")" : std::string());
}

bool TrustedOwner(uid_t owner) {
    return owner == 0 || owner == ::geteuid();
}

// The write bits that others than the owner must not have.
mode_t ForbiddenWrites(RegistryLayer layer) {
    // Mode 0664 is therefore refused for the User layer but accepted for the System layer, where
    // group writing is allowed.
    return layer == RegistryLayer::User ? (S_IWGRP | S_IWOTH) : S_IWOTH;
}

const char* WritersText(RegistryLayer layer) {
    return layer == RegistryLayer::User ? "group or others" : "others";
}

std::string RealPath(const std::string& path, std::string& error) {
    // With a null buffer realpath allocates the result with malloc, hence std::free as the
    // deleter.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (resolved == nullptr) {
        error = "its path " + path + " cannot be followed: " + std::strerror(errno);
        return {};
    }
    return resolved.get();
}

std::string Parent(const std::string& path) {
    const auto cut = path.rfind('/');
    // "/a/b" gives "/a". For "/a" the cut is 0 and substr would give an empty text, so "/" is
    // returned instead.
    return cut == 0 || cut == std::string::npos ? "/" : path.substr(0, cut);
}

// The user's home folder, real path, where the checks of the user's own file stop; empty if
// unknown.
std::string HomeFolder() {
    const char* variable = std::getenv("HOME");
    std::string home = variable != nullptr ? variable : "";
    // Only an absolute HOME is used; otherwise the user database is asked, and its answer must be
    // absolute too.
    if (home.empty() || home[0] != '/') {
        const UserEntry user(::getuid());
        home = user.found && user.entry.pw_dir != nullptr ? user.entry.pw_dir : "";
    }
    if (home.empty() || home[0] != '/') {
        return {};
    }
    // The reason is dropped: an unresolvable home gives an empty stop, which merely makes the
    // climb go on to "/".
    std::string ignored;
    return RealPath(home, ignored);
}

// Checks `folder` (a real path) and each folder above it, up to `stop` when it lies on the way.
std::string CheckFolders(std::string folder, const std::string& stop, RegistryLayer layer) {
    // Ends because each Parent is shorter until "/" is reached. An empty `stop` matches no folder,
    // and the stop folder is itself examined before the loop returns.
    while (true) {
        struct stat state {};
        if (::stat(folder.c_str(), &state) != 0) {
            return "its folder " + folder + " cannot be examined: " + std::strerror(errno);
        }
        if (!TrustedOwner(state.st_uid)) {
            return "its folder " + folder + " belongs to " + OwnerText(state.st_uid) +
                   ", neither you nor the superuser";
        }
        // The sticky bit excuses the write bits only, after the owner has passed: a superuser's
        // folder of mode 1777 is accepted, one of mode 0777 is not.
        const bool sticky = (state.st_mode & S_ISVTX) != 0;
        if ((state.st_mode & ForbiddenWrites(layer)) != 0 && !sticky) {
            return "its folder " + folder + " is writable by " + WritersText(layer) + " (mode " +
                   ModeText(state.st_mode) + ")";
        }
        if (folder == "/" || folder == stop) {
            return {};
        }
        folder = Parent(folder);
    }
}

std::string Refusal(const std::string& path, const std::string& why) {
    return "the registry file " + path + " is not used: " + why;
}

}  // namespace

std::string UntrustedFolderReason(const std::string& path, RegistryLayer layer) {
    const std::string stop = layer == RegistryLayer::User ? HomeFolder() : std::string();
    // The folder that holds the name, and the one that holds the file a link leads to.
    std::string error;
    // The parent is taken before resolving, so the file need not exist yet and a link in the last
    // place is not followed here.
    const std::string named = RealPath(Parent(path), error);
    if (named.empty()) {
        return Refusal(path, error);
    }
    std::string why = CheckFolders(named, stop, layer);
    if (why.empty()) {
        struct stat link {};
        // lstat looks at the link itself. When it fails, as for a file not made yet, the folders
        // already checked decide alone.
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            const std::string target = RealPath(path, error);
            if (target.empty()) {
                return Refusal(path, error);
            }
            why = CheckFolders(Parent(target), stop, layer);
        }
    }
    return why.empty() ? why : Refusal(path, why);
}

std::string UntrustedFileReason(const std::string& path, const struct stat& file,
                                RegistryLayer layer) {
    if (!TrustedOwner(file.st_uid)) {
        return Refusal(
            path, "it belongs to " + OwnerText(file.st_uid) + ", neither you nor the superuser");
    }
    // Unlike for folders, the sticky bit excuses nothing here.
    if ((file.st_mode & ForbiddenWrites(layer)) != 0) {
        return Refusal(path, std::string("it is writable by ") + WritersText(layer) + " (mode " +
                                 ModeText(file.st_mode) + ")");
    }
    return UntrustedFolderReason(path, layer);
}

}  // namespace tavrel::com
