/*
 * Opens the path first and then asks the open stream what it is, so the check and the reading
 * concern the same file; `size` is written only on success.
 */
#include "regular_file.h"

#include <sys/stat.h>

namespace tavrel {

std::FILE* OpenRegularFileForRead(const std::string& path, std::uint64_t& size) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        std::fclose(file);
        return nullptr;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return file;
}

}  // namespace tavrel
