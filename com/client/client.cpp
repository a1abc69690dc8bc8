#include "tavrel/client.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "guid_text.h"
#include "hresult_text.h"
#include "immortal.h"
#include "library_loader.h"
#include "registry_file.h"

namespace {

using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowFunction = HRESULT (*)();
using Clock = std::chrono::steady_clock;

// TavrelFreeUnusedLibraries' delay, as the platform's CoFreeUnusedLibraries has it.
constexpr std::chrono::milliseconds kDefaultUnloadDelay = std::chrono::minutes(10);
constexpr DWORD kDefaultDelayRequest = 0xFFFFFFFF;

struct LoadedModule {
    std::string path;
    std::unique_ptr<tavrel::LoadedLibrary> library;  // unloads the module when it goes
    GetClassObjectFunction getClassObject;
    CanUnloadNowFunction canUnloadNow;  // null: never unloaded
    int users;                          // creations in progress; never unloaded while above 0
    // When DllCanUnloadNow answered S_OK with no creation since and no S_FALSE between: the
    // module is unloaded only once that is the unload delay ago. A module's count reaches zero
    // inside the last Release, which then still runs the module's code (the rest of its
    // destructors) for a moment: an unload on the first S_OK could pull that code away.
    std::optional<Clock::time_point> idleSince;
};

// The modules and their lock. Never destroyed, so that a client may still create objects and
// unload modules from its own static destructors.
std::mutex& ModulesLock() {
    static tavrel::com::Immortal<std::mutex> lock;
    return lock.get();
}

// The loader the modules are loaded with, kept as long as the modules list.
tavrel::LibraryLoader& Loader() {
    static tavrel::com::Immortal<std::shared_ptr<tavrel::LibraryLoader>> loader(
        tavrel::MakePlatformLibraryLoader());
    return *loader.get();
}

// A list: an entry stays where it is while a creation uses it outside the lock.
std::list<LoadedModule>& Modules() {
    static tavrel::com::Immortal<std::list<LoadedModule>> modules;
    return modules.get();
}

void CopyMessage(const std::string& text, char* message, size_t size) {
    if (message == nullptr || size == 0) {
        return;
    }
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(message, text.data(), length);
    message[length] = '\0';
}

// One creation's use of a module, loaded once per path: while it lasts the module is not
// unloaded, whatever another thread's TavrelFreeUnusedLibraries finds.
class ModuleUse {
  public:
    ModuleUse(const std::string& path, HRESULT& hr, std::string& error) {
        std::lock_guard<std::mutex> guard(ModulesLock());
        auto& modules = Modules();
        for (LoadedModule& module : modules) {
            if (module.path == path) {
                m_module = &module;
                break;
            }
        }
        if (m_module == nullptr) {
            m_module = Load(path, hr, error);
        }
        if (m_module != nullptr) {
            ++m_module->users;
            m_module->idleSince.reset();  // its objects' last Release is yet to come
        }
    }
    ~ModuleUse() {
        if (m_module != nullptr) {
            std::lock_guard<std::mutex> guard(ModulesLock());
            --m_module->users;
        }
    }
    ModuleUse(const ModuleUse&) = delete;
    ModuleUse& operator=(const ModuleUse&) = delete;

    // Null when the module could not be loaded or has no DllGetClassObject.
    const LoadedModule* get() const { return m_module; }

  private:
    // Under the modules lock.
    static LoadedModule* Load(const std::string& path, HRESULT& hr, std::string& error) {
        std::string reason;
        auto library = Loader().Load(path, reason);
        if (!library) {
            error = "cannot load the module " + path + ": " + reason;
            hr = HRESULT_MOD_NOT_FOUND;
            return nullptr;
        }
        const auto getClassObject =
            reinterpret_cast<GetClassObjectFunction>(library->Find("DllGetClassObject"));
        if (getClassObject == nullptr) {
            error = "the module " + path + " has no DllGetClassObject";
            hr = CO_E_ERRORINDLL;
            return nullptr;
        }
        const auto canUnloadNow =
            reinterpret_cast<CanUnloadNowFunction>(library->Find("DllCanUnloadNow"));
        Modules().push_back(
            {path, std::move(library), getClassObject, canUnloadNow, 0, std::nullopt});
        return &Modules().back();
    }

    LoadedModule* m_module = nullptr;
};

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
    std::string passedOver;
    HRESULT hr = tavrel::com::ReadRegistryFile(registry, error, &passedOver);
    if (FAILED(hr)) {
        return hr;
    }
    // A class that is not found may be in a system-wide file that was passed over.
    const auto notFound = [&passedOver](std::string text) {
        return passedOver.empty()
                   ? text
                   : text + " (system-wide registry files passed over: " + passedOver + ")";
    };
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
            error = notFound(std::string("no class is registered under the ProgID ") + name);
            return CO_E_CLASSSTRING;
        }
        clsidText = tavrel::com::GuidToString(*clsid);
    }
    const auto path = registry.GetValue(root + "CLSID\\" + clsidText + "\\InprocServer32", "");
    if (!path || path->empty()) {
        error = notFound("the class " + clsidText + " is not registered");
        return REGDB_E_CLASSNOTREG;
    }
    // A relative name would be looked for through the loader's own search, the current folder
    // among others: only a full path names the file that registration recorded.
    if ((*path)[0] != '/') {
        error = "the class " + clsidText + " is registered with the module " + *path +
                ", which is not a full path";
        return CO_E_DLLNOTFOUND;
    }
    const ModuleUse module(*path, hr, error);
    if (module.get() == nullptr) {
        return hr;
    }
    IClassFactory* factory = nullptr;
    const CLSID clsid = *tavrel::com::GuidFromString(clsidText);
    hr = module.get()->getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) {
        error = "the module " + *path + " has no class object for " + clsidText + ": " +
                tavrel::com::DescribeHresult(hr);
        return hr;
    }
    if (factory == nullptr) {
        error = "the module " + *path + " gave no class object for " + clsidText;
        return CO_E_ERRORINDLL;
    }
    hr = factory->CreateInstance(nullptr, riid, ppv);
    factory->Release();
    if (FAILED(hr)) {
        *ppv = nullptr;
        error = "the class object of " + clsidText +
                " could not create the object: " + tavrel::com::DescribeHresult(hr);
    } else if (*ppv == nullptr) {
        error = "the class object of " + clsidText + " in the module " + *path + " gave no object";
        hr = CO_E_ERRORINDLL;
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

extern "C" void TavrelFreeUnusedLibrariesEx(DWORD unloadDelayMilliseconds) {
    const auto delay = unloadDelayMilliseconds == kDefaultDelayRequest
                           ? kDefaultUnloadDelay
                           : std::chrono::milliseconds(unloadDelayMilliseconds);
    std::lock_guard<std::mutex> guard(ModulesLock());
    const Clock::time_point now = Clock::now();
    auto& modules = Modules();
    for (auto module = modules.begin(); module != modules.end();) {
        if (module->users != 0 || module->canUnloadNow == nullptr ||
            module->canUnloadNow() != S_OK) {
            module->idleSince.reset();
            ++module;
            continue;
        }
        if (!module->idleSince) {
            module->idleSince = now;
        }
        if (delay.count() == 0 || now - *module->idleSince >= delay) {
            module = modules.erase(module);
        } else {
            ++module;
        }
    }
}

extern "C" void TavrelFreeUnusedLibraries(void) {
    TavrelFreeUnusedLibrariesEx(kDefaultDelayRequest);
}

extern "C" void TavrelDescribeHresult(HRESULT hr, char* buffer, size_t size) {
    CopyMessage(tavrel::com::DescribeHresult(hr), buffer, size);
}
