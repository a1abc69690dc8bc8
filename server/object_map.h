// The classes this module serves.
#pragma once

#include "atl.h"

namespace tavrel {

// The object map: Record, then the end marker.
atl::ObjectMapEntry* ObjectMap();

}  // namespace tavrel
