// What HINSTANCE stands for on this system: a loaded module, its file, and the type library it
// carries (as a module file carries its TYPELIB resource on Windows).
#pragma once

#include <string>

#include "com_base.h"
#include "type_library.h"

struct TavrelModuleInstance {
    std::string path;  // absolute path of the module's file
    const tavrel::com::TypeLibraryDescription* typeLibrary;
};

namespace tavrel::com {

// Makes the module's type library loadable by LoadTypeLib (and so LoadRegTypeLib) through the
// module's path, until it is detached.
void AttachModuleInstance(HINSTANCE instance);
void DetachModuleInstance(HINSTANCE instance);

}  // namespace tavrel::com
