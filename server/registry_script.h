// The registry scripts of the module as data, for a system whose registrar is our own: the keys
// under HKEY_CLASSES_ROOT in the order the script writes them, with their string values.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "com_platform.h"

namespace tavrel::atl {

struct RegistryScriptKey {
    enum Flags { kNone, kNoRemove, kForceRemove };

    std::string path;  // below HKEY_CLASSES_ROOT
    // Value name ("" for the default value) and text; "%MODULE%" stands for the module's path.
    std::vector<std::pair<std::string, std::string>> values;
    Flags flags = kNone;
};

// The script of that resource id, or null.
const std::vector<RegistryScriptKey>* FindRegistryScript(UINT resourceId);

}  // namespace tavrel::atl
