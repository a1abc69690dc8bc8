/*
 * Creates nothing and returns false for every path.
 */
#include "fifo.h"

namespace tavrel::testing {

bool MakeFifo(const std::string&) {
    return false;
}

}  // namespace tavrel::testing
