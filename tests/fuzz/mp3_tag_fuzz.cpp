// Fuzz target: the encoder library's tag writers on an arbitrary file: the Xing (or Info)
// header counted from the file's frames, or a given tag frame in place of the first frame.
// The file, a memory file, never changes its size, and a refusal leaves it as it was.
//
// Input: one byte choosing the writer; for WriteTagFrame two bytes with the tag frame's length
// and the frame itself; then the file.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "tag_file.h"

namespace {

struct MemoryFile {
    MemoryFile() : fd(::memfd_create("tavrel-fuzz-mp3", MFD_CLOEXEC)) {
        FUZZ_CHECK(fd >= 0);
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    void Fill(const std::uint8_t* data, std::size_t size) const {
        FUZZ_CHECK(::ftruncate(fd, 0) == 0);
        FUZZ_CHECK(size == 0 || ::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    }
    std::vector<std::uint8_t> Contents() const {
        struct stat status = {};
        FUZZ_CHECK(::fstat(fd, &status) == 0);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
        FUZZ_CHECK(bytes.empty() || ::pread(fd, bytes.data(), bytes.size(), 0) ==
                                        static_cast<ssize_t>(bytes.size()));
        return bytes;
    }

    int fd;
    std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile file;
    tavrel::testing::FuzzInput input(data, size);
    const bool xing = input.Choose(2) == 0;
    std::vector<std::uint8_t> tagFrame;
    if (!xing) {
        tagFrame.resize(input.Take<std::uint16_t>() % 2048);
        for (std::uint8_t& byte : tagFrame) {
            byte = input.Take<std::uint8_t>();
        }
    }
    const std::uint8_t* rest = data + (size - input.Left());
    file.Fill(rest, input.Left());
    const BE_ERR result = xing ? tavrel::lame_enc::WriteXingHeaderFromFile(file.path.c_str())
                               : tavrel::lame_enc::WriteTagFrame(file.path.c_str(), tagFrame);
    const std::vector<std::uint8_t> after = file.Contents();
    FUZZ_CHECK(after.size() == input.Left());
    if (result != BE_ERR_SUCCESSFUL) {
        FUZZ_CHECK(after.empty() || std::memcmp(after.data(), rest, after.size()) == 0);
    }
    return 0;
}
