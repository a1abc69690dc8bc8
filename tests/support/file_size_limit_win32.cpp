/*
 * Sets no limit, so Active stays false.
 */
#include "file_size_limit.h"

namespace tavrel::testing {

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t) {}

ScopedFileSizeLimit::~ScopedFileSizeLimit() = default;

}  // namespace tavrel::testing
