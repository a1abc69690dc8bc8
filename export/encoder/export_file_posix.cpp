// open(2) with O_NONBLOCK, so that neither a FIFO nor a terminal line makes the open wait, and
// without O_TRUNC, so that nothing is emptied before it is known to be a regular file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "export_file.h"

namespace tavrel {

std::FILE* OpenExportFile(const char* path) {
    const int fd = ::open(path, O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    const bool ready = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flags >= 0 &&
                       ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && ::ftruncate(fd, 0) == 0;
    // fdopen's "w+" neither truncates nor creates: the descriptor is already what "wb+" gives.
    std::FILE* file = ready ? ::fdopen(fd, "wb+") : nullptr;
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

}  // namespace tavrel
