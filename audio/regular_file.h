// Opening a path for reading only when it names a regular file: a folder or a device opens
// on some systems and then reads as an error or without end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrel {

// A binary stream of the file, or null when it cannot be opened or is not a regular file.
// `size` receives the file's size in bytes.
std::FILE* OpenRegularFileForRead(const std::string& path, std::uint64_t& size);

}  // namespace tavrel
