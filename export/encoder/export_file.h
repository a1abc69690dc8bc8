// The output file of an export, opened as fopen's "wb+" would (created, or emptied), but only
// when the path names a regular file. A pipe, a device or a socket would take the MP3 bytes
// somewhere no file is kept, and a pipe without a reader would stall the export for good.
#pragma once

#include <cstdio>

namespace tavrel {

// A stream open for reading and writing on an empty regular file, or null when the path cannot
// be opened or is not a regular file (then nothing at the path was changed). Opening never
// waits for a peer, whatever the path names.
std::FILE* OpenExportFile(const char* path);

}  // namespace tavrel
