#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>

#include "server_module.h"

namespace tavrel::testing {

std::unique_ptr<ServerModule> ServerModule::Load(const std::string& path, std::string& error) {
    std::unique_ptr<ServerModule> module(new ServerModule());
    module->m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module->m_handle == nullptr) {
        error = dlerror();
        return nullptr;
    }
    void* handle = module->m_handle;
    module->m_canUnloadNow = reinterpret_cast<NoArguments>(dlsym(handle, "DllCanUnloadNow"));
    module->m_getClassObject =
        reinterpret_cast<GetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    module->m_registerServer = reinterpret_cast<NoArguments>(dlsym(handle, "DllRegisterServer"));
    module->m_unregisterServer =
        reinterpret_cast<NoArguments>(dlsym(handle, "DllUnregisterServer"));
    if (module->m_canUnloadNow == nullptr || module->m_getClassObject == nullptr ||
        module->m_registerServer == nullptr || module->m_unregisterServer == nullptr) {
        error = "an entry point is missing from " + path;
        return nullptr;
    }
    return module;
}

ServerModule::~ServerModule() {
    if (m_handle != nullptr) {
        dlclose(m_handle);
    }
}

std::string BuiltModulePath() {
    return TAVREL_MODULE_PATH;
}

}  // namespace tavrel::testing
