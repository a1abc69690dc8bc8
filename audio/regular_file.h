// Opening a path only when it names a regular file: a folder, a FIFO or a device opens on some
// systems and then reads as an error or without end, and opening a FIFO waits for its other end.
// Nothing is emptied before the path is known to be a regular file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrel {

// A binary stream of the file, or null when it cannot be opened or is not a regular file.
// `size` receives the file's size in bytes.
std::FILE* OpenRegularFileForRead(const std::string& path, std::uint64_t& size);

// A binary stream for writing ("wb"), the file created or emptied; null when it cannot be
// opened or what the path names is not a regular file (which is then left as it was).
std::FILE* CreateRegularFile(const std::string& path);

}  // namespace tavrel
