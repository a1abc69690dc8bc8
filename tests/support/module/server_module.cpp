// The module loaded through the current library loader, as a client process loads it.
#include "server_module.h"

namespace tavrel::testing {
namespace {

// The loader gives every export as one function type; the entry point's own type is known.
template <class Function>
Function EntryPoint(LoadedLibrary& library, const char* name) {
    return reinterpret_cast<Function>(library.Find(name));
}

}  // namespace

std::unique_ptr<ServerModule> ServerModule::Load(const std::string& path, std::string& error) {
    std::unique_ptr<ServerModule> module(new ServerModule());
    module->m_library = LibraryLoaderSeam().Current()->Load(path, error);
    if (!module->m_library) {
        return nullptr;
    }
    LoadedLibrary& library = *module->m_library;
    module->m_canUnloadNow = EntryPoint<NoArguments>(library, "DllCanUnloadNow");
    module->m_getClassObject = EntryPoint<GetClassObjectFunction>(library, "DllGetClassObject");
    module->m_registerServer = EntryPoint<NoArguments>(library, "DllRegisterServer");
    module->m_unregisterServer = EntryPoint<NoArguments>(library, "DllUnregisterServer");
    if (module->m_canUnloadNow == nullptr || module->m_getClassObject == nullptr ||
        module->m_registerServer == nullptr || module->m_unregisterServer == nullptr) {
        error = "an entry point is missing from " + path;
        return nullptr;
    }
    return module;
}

}  // namespace tavrel::testing
