/*
 * Offers no mount on Windows: Active() stays false from its default and WhyNot() gives a fixed
 * reason.
 */
#include "special_files.h"

namespace tavrel::testing {

const char* NullDevicePath() {
    return "NUL";
}

ScopedSmallFileSystem::ScopedSmallFileSystem(const std::string& folder, std::uint64_t)
    : m_folder(folder), m_whyNot("no file system of a given size to mount on this platform") {}

ScopedSmallFileSystem::~ScopedSmallFileSystem() = default;

}  // namespace tavrel::testing
