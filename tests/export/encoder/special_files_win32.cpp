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

}  // namespace tavrel::testing
