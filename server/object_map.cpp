#include "object_map.h"

#include "record_class.h"

namespace tavrel {

atl::ObjectMapEntry* ObjectMap() {
    static atl::ObjectMapEntry entries[] = {
        atl::ObjectMapEntryFor<RecordClass>(),
        {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
    return entries;
}

}  // namespace tavrel
