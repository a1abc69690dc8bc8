// Registration on a system without a registry: the registry script's keys and the type
// library's entries go to the user's registry file (com/posix/registry_file.h), together in
// one atomic update. "%MODULE%" is the module's absolute path. Unregistering reports a registry
// file that could not be updated, so that nobody believes a module gone that is still registered.
#include <cstdio>
#include <string>
#include <vector>

#include "atl.h"
#include "guid_text.h"
#include "module_instance.h"
#include "module_registration.h"
#include "object_map.h"
#include "registry_file.h"
#include "registry_script.h"
#include "typelib_registration.h"

namespace tavrel::atl {
namespace {

constexpr const char* kRoot = "HKEY_CLASSES_ROOT\\";

std::string ModulePath(HINSTANCE instance) {
    return instance != nullptr ? instance->path : "";
}

std::string Expand(const std::string& text, const std::string& modulePath) {
    const std::string mark = "%MODULE%";
    const auto at = text.find(mark);
    return at == std::string::npos
               ? text
               : text.substr(0, at) + modulePath + text.substr(at + mark.size());
}

void Register(const std::vector<RegistryScriptKey>& script, const std::string& modulePath,
              com::RegistryTree& tree) {
    for (const RegistryScriptKey& key : script) {
        const std::string path = kRoot + key.path;
        if (key.flags == RegistryScriptKey::kForceRemove) {
            tree.DeleteTree(path);
        }
        tree.CreateKey(path);
        for (const auto& [name, value] : key.values) {
            tree.SetValue(path, name, Expand(value, modulePath));
        }
    }
}

// The named keys and values go; a key stays while anything the script does not name is in it
// or below it.
void Unregister(const std::vector<RegistryScriptKey>& script, com::RegistryTree& tree) {
    for (auto key = script.rbegin(); key != script.rend(); ++key) {
        if (key->flags == RegistryScriptKey::kNoRemove) {
            continue;
        }
        const std::string path = kRoot + key->path;
        for (const auto& entry : key->values) {
            tree.DeleteValue(path, entry.first);
        }
        const auto* values = tree.ValuesOf(path);
        if (values != nullptr && values->empty() && tree.Subkeys(path).empty()) {
            tree.DeleteTree(path);
        }
    }
}

HRESULT UpdateRegistryFromResource(HINSTANCE module, UINT nResID, BOOL bRegister) {
    const std::vector<RegistryScriptKey>* script = FindRegistryScript(nResID);
    if (script == nullptr) {
        std::fprintf(stderr, "tavrel: the module has no registry script %u\n", nResID);
        return SELFREG_E_CLASS;
    }
    const std::string modulePath = ModulePath(module);
    if (bRegister && modulePath.empty()) {
        std::fprintf(stderr, "tavrel: the module's own path is unknown; nothing registered\n");
        return SELFREG_E_CLASS;
    }
    std::string error;
    const HRESULT hr = com::UpdateRegistryFile(
        [&](com::RegistryTree& tree) {
            if (bRegister) {
                Register(*script, modulePath, tree);
            } else {
                Unregister(*script, tree);
            }
        },
        error);
    if (FAILED(hr)) {
        std::fprintf(stderr, "tavrel: the class was not %s: %s\n",
                     bRegister ? "registered" : "unregistered", error.c_str());
    }
    return hr;
}

// The module's path as its bytes: a folder's name need not be UTF-8.
HRESULT RegisterTypeLib(HINSTANCE module) {
    const std::string modulePath = ModulePath(module);
    ITypeLib* library = nullptr;
    HRESULT hr = com::LoadTypeLibFromPath(modulePath, &library);
    if (FAILED(hr)) {
        std::fprintf(stderr, "tavrel: no type library in %s\n", modulePath.c_str());
        return hr;
    }
    const std::string helpDir = modulePath.substr(0, modulePath.rfind('/') + 1);
    hr = com::RegisterTypeLibAtPath(library, modulePath, helpDir);
    library->Release();
    return hr;
}

// What is not registered needs no removal; a registry file that cannot be updated is reported.
HRESULT UnRegisterTypeLib(HINSTANCE module) {
    ITypeLib* library = nullptr;
    if (FAILED(com::LoadTypeLibFromPath(ModulePath(module), &library))) {
        return S_OK;
    }
    TLIBATTR* attributes = nullptr;
    HRESULT hr = library->GetLibAttr(&attributes);
    if (SUCCEEDED(hr)) {
        hr = ::UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum,
                                 attributes->wMinorVerNum, attributes->lcid, attributes->syskind);
        library->ReleaseTLibAttr(attributes);
        if (hr == TYPE_E_REGISTRYACCESS) {
            hr = S_OK;  // it was not registered
        }
    }
    library->Release();
    return hr;
}

const ModuleRegistration kPlatformRegistration = {UpdateRegistryFromResource, RegisterTypeLib,
                                                  UnRegisterTypeLib};

}  // namespace

const ModuleRegistration& PlatformRegistration() {
    return kPlatformRegistration;
}

}  // namespace tavrel::atl

// CComModule::RegisterServer's steps (the class keys, then the type library) as one update of the
// registry file: when one fails, nothing is written, so that no class is left registered without
// the type library that late binding needs.
STDAPI DllRegisterServer() {
    tavrel::com::RegistryTransaction transaction;
    const HRESULT hr = tavrel::atl::g_module.RegisterServer(TRUE);
    if (FAILED(hr)) {
        std::fprintf(stderr, "tavrel: nothing was registered\n");
        return hr;
    }
    std::string error;
    const HRESULT written = transaction.Commit(error);
    if (FAILED(written)) {
        std::fprintf(stderr, "tavrel: nothing was registered: %s\n", error.c_str());
    }
    return written;
}

// The same steps as CComModule::UnregisterServer, each one's failure kept: the first is the
// result, and every step is still tried.
STDAPI DllUnregisterServer() {
    HRESULT result = S_OK;
    const auto keep = [&result](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(result)) {
            result = hr;
        }
    };
    for (const tavrel::atl::ObjectMapEntry* entry = tavrel::ObjectMap(); entry->pclsid != nullptr;
         ++entry) {
        if (entry->pfnGetObjectDescription() == nullptr) {
            keep(entry->pfnUpdateRegistry(FALSE));
        }
    }
    keep(tavrel::atl::g_module.UnRegisterTypeLib());
    return result;
}
