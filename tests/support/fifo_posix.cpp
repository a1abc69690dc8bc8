/*
 * Makes the pipe with mkfifo, which fails if the path already exists.
 */
#include <sys/stat.h>

#include "fifo.h"

namespace tavrel::testing {

bool MakeFifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

}  // namespace tavrel::testing
