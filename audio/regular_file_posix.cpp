// open(2) with O_NONBLOCK, so that a FIFO without its other end does not make the open wait, and
// without O_TRUNC, so that nothing is emptied before fstat has shown a regular file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "regular_file.h"

namespace tavrel {
namespace {

// The descriptor as a stream once it is known to be a regular file, blocking again; closed
// and null otherwise.
std::FILE* StreamOfRegularFile(int fd, bool empty, const char* mode, std::uint64_t* size) {
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    bool ready = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0 &&
                 flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    if (ready && empty) {
        ready = ::ftruncate(fd, 0) == 0;
    }
    std::FILE* file = ready ? ::fdopen(fd, mode) : nullptr;
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    if (size != nullptr) {
        *size = static_cast<std::uint64_t>(status.st_size);
    }
    return file;
}

}  // namespace

std::FILE* OpenRegularFileForRead(const std::string& path, std::uint64_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return StreamOfRegularFile(fd, false, "rb", &size);
}

std::FILE* CreateRegularFile(const std::string& path) {
    // A FIFO without a reader refuses a non-blocking open for writing at once (ENXIO); with one
    // it opens, and is then refused as no regular file.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    // fdopen's "w" neither truncates nor creates: the descriptor is already what "wb" gives.
    return StreamOfRegularFile(fd, true, "wb", nullptr);
}

}  // namespace tavrel
