// Module attach and detach, as DllMain does them on Windows: when the shared object is loaded
// and when it is unloaded (or the process ends).
#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "atl.h"
#include "module_instance.h"
#include "module_registration.h"
#include "object_map.h"
#include "tavrel_idl.h"
#include "tavrel_idl_typelib.h"

namespace {

// Owned from attach to detach.
TavrelModuleInstance* g_instance = nullptr;

// The absolute path of this module's file, as it was loaded.
std::string ThisModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ThisModulePath), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::string path = info.dli_fname;
    if (!path.empty() && path[0] != '/') {
        char folder[4096];
        if (getcwd(folder, sizeof folder) != nullptr) {
            path = std::string(folder) + "/" + path;
        }
    }
    return path;
}

__attribute__((constructor)) void AttachModule() {
    auto instance = std::make_unique<TavrelModuleInstance>();
    instance->path = ThisModulePath();
    instance->typeLibrary = &tavrel::generated::TypeLibrary_TAVRELLib();
    g_instance = instance.release();
    tavrel::com::AttachModuleInstance(g_instance);
    tavrel::atl::g_module.Init(tavrel::ObjectMap(), g_instance, &LIBID_TAVRELLib,
                               &tavrel::atl::PlatformRegistration());
}

__attribute__((destructor)) void DetachModule() {
    tavrel::atl::g_module.Term();
    tavrel::com::DetachModuleInstance(g_instance);
    std::unique_ptr<TavrelModuleInstance> owned(g_instance);
    g_instance = nullptr;
}

}  // namespace
