// Whether a registry file may be used. It names the libraries that every creation loads into the
// calling process, so a file that another user can change chooses code that runs as you. As ssh
// does for its keys: the file must belong to you or to the superuser, and so must every folder
// above it (up to your home folder, else up to /), and none may be writable by others; for your
// own file, not by its group either. A folder with the sticky bit set (as /tmp) that belongs to
// you or to the superuser may be writable by all: nobody else can rename or remove what is in it.
// The paths checked are the real ones, links resolved.
#pragma once

#include <sys/stat.h>

#include <string>

namespace tavrel::com {

enum class RegistryLayer {
    User,    // the user's own file, which registration writes
    System,  // a system-wide file, which the administrator writes
};

// Empty when the file at `path`, whose state (taken from the open file) is `file`, and its folders
// may be used; else why not, naming the file or folder and its mode or owner.
std::string UntrustedFileReason(const std::string& path, const struct stat& file,
                                RegistryLayer layer);

// The same for the folders above `path` alone, before the file is made or replaced.
std::string UntrustedFolderReason(const std::string& path, RegistryLayer layer);

}  // namespace tavrel::com
