// Linux: one anonymous memory file, rewritten for every input and opened through /proc.
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "raw_input.h"

namespace tavrel::testing {

bool LoadRawFromMemory(WaveAudio& wave, const std::uint8_t* data, std::size_t size) {
    static const int fd = ::memfd_create("tavrel-fuzz-raw", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
        (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
        return false;
    }
    return wave.LoadRaw(path);
}

}  // namespace tavrel::testing
