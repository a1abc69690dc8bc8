#include "special_files.h"

namespace tavrel::testing {

bool MakeFifo(const std::string&) {
    return false;
}

const char* NullDevicePath() {
    return "NUL";
}

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t) {}

ScopedFileSizeLimit::~ScopedFileSizeLimit() = default;

ScopedSmallFileSystem::ScopedSmallFileSystem(const std::string& folder, std::uint64_t)
    : m_folder(folder), m_whyNot("no file system of a given size to mount on this platform") {}

ScopedSmallFileSystem::~ScopedSmallFileSystem() = default;

}  // namespace tavrel::testing
