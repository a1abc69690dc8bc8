#include "object_map.h"

#include "record.h"

namespace tavrel {

atl::ObjectMapEntry* ObjectMap() {
    static atl::ObjectMapEntry entries[] = {
        atl::ObjectMapEntryFor<CRecord>(),
        {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
    return entries;
}

}  // namespace tavrel
