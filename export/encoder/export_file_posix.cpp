// open(2) with O_NONBLOCK, so that neither a FIFO nor a terminal line makes the open wait, and
// without O_TRUNC, so that nothing is emptied before it is known to be a regular file. O_EXCL
// first, to know whether the file was there before.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "export_file.h"

namespace tavrel {

namespace {

constexpr int kOpenFlags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

FileIdentity IdentityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool IsFile(const struct stat& status, const FileIdentity& identity) {
    return S_ISREG(status.st_mode) && IdentityOf(status) == identity;
}

}  // namespace

OpenedExportFile OpenExportFile(const char* path) {
    OpenedExportFile opened;
    int fd = ::open(path, kOpenFlags | O_CREAT | O_EXCL, 0666);
    opened.created = fd >= 0;
    if (fd < 0 && errno == EEXIST) {
        fd = ::open(path, kOpenFlags);
        if (fd < 0 && errno == ENOENT) {
            // A link to a file that does not exist: fopen makes the file where the link leads.
            // The path names the link, not the file, so it counts as there before: emptied, never
            // removed, should the export fail.
            fd = ::open(path, kOpenFlags | O_CREAT, 0666);
        }
    }
    if (fd < 0) {
        return {};
    }
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    const int flags = ::fcntl(fd, F_GETFL);
    const bool ready = known && S_ISREG(status.st_mode) && flags >= 0 &&
                       ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && ::ftruncate(fd, 0) == 0;
    // fdopen's "w+" neither truncates nor creates: the descriptor is already what "wb+" gives.
    opened.stream = ready ? ::fdopen(fd, "wb+") : nullptr;
    if (opened.stream == nullptr) {
        ::close(fd);
        if (opened.created && known) {
            RemoveExportFile(path, IdentityOf(status));  // made a moment ago, nothing in it
        }
        return {};
    }
    opened.identity = IdentityOf(status);
    return opened;
}

bool RemoveExportFile(const char* path, const FileIdentity& identity) {
    // The path's own entry, not what a link there leads to.
    struct stat status {};
    return ::lstat(path, &status) == 0 && IsFile(status, identity) && ::unlink(path) == 0;
}

}  // namespace tavrel
