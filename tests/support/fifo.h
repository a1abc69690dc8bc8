// Named pipes (FIFOs) in the file system, for tests of what opens a path that is not a file.
#pragma once

#include <string>

namespace tavrel::testing {

// Creates a FIFO at `path`, readable and writable by the user alone; false where that failed or
// the platform has none in its file system (Windows).
bool MakeFifo(const std::string& path);

}  // namespace tavrel::testing
