#include "tavrel/client.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "guid_text.h"
#include "hresult_text.h"
#include "registry_file.h"

namespace {

using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowFunction = HRESULT (*)();

struct LoadedModule {
    std::string path;
    void* handle;
};

std::mutex& ModulesLock() {
    static std::mutex lock;
    return lock;
}

std::vector<LoadedModule>& Modules() {
    static std::vector<LoadedModule> modules;
    return modules;
}

void CopyMessage(const std::string& text, char* message, size_t size) {
    if (message == nullptr || size == 0) {
        return;
    }
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(message, text.data(), length);
    message[length] = '\0';
}

// The module's handle, loading it once per path.
void* LoadModule(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> guard(ModulesLock());
    for (const LoadedModule& module : Modules()) {
        if (module.path == path) {
            return module.handle;
        }
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = "cannot load the module " + path + ": " + (reason != nullptr ? reason : "unknown");
        return nullptr;
    }
    Modules().push_back({path, handle});
    return handle;
}

HRESULT CreateObject(const char* name, REFIID riid, void** ppv, std::string& error) {
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    if (name == nullptr || name[0] == '\0') {
        error = "no class name was given";
        return E_INVALIDARG;
    }
    tavrel::com::RegistryTree registry;
    HRESULT hr = tavrel::com::ReadRegistryFile(registry, error);
    if (FAILED(hr)) {
        return hr;
    }
    const std::string root = "HKEY_CLASSES_ROOT\\";
    std::string clsidText;
    if (name[0] == '{') {
        const auto clsid = tavrel::com::GuidFromString(name);
        if (!clsid) {
            error = std::string("not a class identifier: ") + name;
            return CO_E_CLASSSTRING;
        }
        clsidText = tavrel::com::GuidToString(*clsid);
    } else {
        const auto value = std::string(name).find('\\') == std::string::npos
                               ? registry.GetValue(root + name + "\\CLSID", "")
                               : std::nullopt;
        const auto clsid = value ? tavrel::com::GuidFromString(*value) : std::nullopt;
        if (!clsid) {
            error = std::string("no class is registered under the ProgID ") + name;
            return CO_E_CLASSSTRING;
        }
        clsidText = tavrel::com::GuidToString(*clsid);
    }
    const auto path = registry.GetValue(root + "CLSID\\" + clsidText + "\\InprocServer32", "");
    if (!path || path->empty()) {
        error = "the class " + clsidText + " is not registered";
        return REGDB_E_CLASSNOTREG;
    }
    void* module = LoadModule(*path, error);
    if (module == nullptr) {
        return HRESULT_MOD_NOT_FOUND;
    }
    const auto getClassObject =
        reinterpret_cast<GetClassObjectFunction>(dlsym(module, "DllGetClassObject"));
    if (getClassObject == nullptr) {
        error = "the module " + *path + " has no DllGetClassObject";
        return CO_E_ERRORINDLL;
    }
    IClassFactory* factory = nullptr;
    const CLSID clsid = *tavrel::com::GuidFromString(clsidText);
    hr = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) {
        error = "the module " + *path + " has no class object for " + clsidText + ": " +
                tavrel::com::DescribeHresult(hr);
        return hr;
    }
    hr = factory->CreateInstance(nullptr, riid, ppv);
    factory->Release();
    if (FAILED(hr)) {
        *ppv = nullptr;
        error = "the class object of " + clsidText +
                " could not create the object: " + tavrel::com::DescribeHresult(hr);
    }
    return hr;
}

}  // namespace

extern "C" HRESULT TavrelCreateObject(const char* name, REFIID riid, void** ppv, char* message,
                                      size_t messageSize) {
    std::string error;
    HRESULT hr = E_OUTOFMEMORY;
    try {
        hr = CreateObject(name, riid, ppv, error);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    CopyMessage(FAILED(hr) ? error : std::string(), message, messageSize);
    return hr;
}

extern "C" void TavrelFreeUnusedLibraries(void) {
    std::lock_guard<std::mutex> guard(ModulesLock());
    auto& modules = Modules();
    for (auto module = modules.begin(); module != modules.end();) {
        const auto canUnload =
            reinterpret_cast<CanUnloadNowFunction>(dlsym(module->handle, "DllCanUnloadNow"));
        if (canUnload != nullptr && canUnload() == S_OK) {
            dlclose(module->handle);
            module = modules.erase(module);
        } else {
            ++module;
        }
    }
}

extern "C" void TavrelDescribeHresult(HRESULT hr, char* buffer, size_t size) {
    CopyMessage(tavrel::com::DescribeHresult(hr), buffer, size);
}
