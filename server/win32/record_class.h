// The Record class that this module serves: CRecord as it stands. The registered "Apartment"
// model has COM keep each object on the thread of its apartment.
#pragma once

#include "record.h"

namespace tavrel {

using RecordClass = CRecord;

}  // namespace tavrel
