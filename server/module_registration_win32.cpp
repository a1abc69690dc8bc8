// Registration on Windows: the class's registry script is applied by the platform's registrar
// with "%MODULE%" set to the module's short path, and the type library is registered through
// OLE Automation from the module file (or the ".tlb" file beside it). Per-user registration
// does the same with the class root redirected to the current user's classes.
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "atl_module.h"
#include "module_registration.h"
#include "per_user_registration_win32.h"
#include "registrar_win32.h"

namespace tavrel::atl {
namespace {

// The buffer size the platform's path functions are given.
constexpr DWORD kPathChars = MAX_PATH;

struct ReleaseInterface {
    void operator()(IUnknown* unknown) const { unknown->Release(); }
};
template <class Interface>
using InterfaceOwner = std::unique_ptr<Interface, ReleaseInterface>;

// The module file's full path in the ANSI code page. A path longer than the buffer is an error
// rather than a cut path that would name another file.
HRESULT ModuleFileName(HINSTANCE instance, std::string& path) {
    char buffer[kPathChars];
    const DWORD length = GetModuleFileNameA(instance, buffer, kPathChars);
    if (length == 0) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    if (length >= kPathChars) {
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    path.assign(buffer, length);
    return S_OK;
}

// The 8.3 form of the path. Where the file system gives none (short names switched off, or a
// form longer than the buffer) the long path is used: it names the same file.
std::string ShortPathOf(const std::string& path) {
    char buffer[kPathChars];
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, kPathChars);
    if (length == 0 || length >= kPathChars) {
        return path;
    }
    return std::string(buffer, length);
}

std::wstring WideFromAnsi(const std::string& text) {
    const int needed = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (needed <= 1) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), needed);
    wide.resize(static_cast<std::size_t>(needed) - 1);
    return wide;
}

// The registrar's strings stand in single quotes, in which a quote is written twice.
std::wstring WithQuotesDoubled(const std::wstring& text) {
    std::wstring doubled;
    doubled.reserve(text.size());
    for (const wchar_t c : text) {
        doubled += c;
        if (c == L'\'') {
            doubled += c;
        }
    }
    return doubled;
}

// Offset of the last character of path that is one of `set`, or npos. Steps by characters of
// the ANSI code page: a trail byte of a double-byte character may equal '\\'.
std::size_t LastOneOf(const std::string& path, const char* set) {
    std::size_t found = std::string::npos;
    for (const char* p = path.c_str(); *p != '\0'; p = CharNextA(p)) {
        if (std::strchr(set, *p) != nullptr) {
            found = static_cast<std::size_t>(p - path.c_str());
        }
    }
    return found;
}

constexpr const char* kSeparators = "\\/:";

// The ".tlb" file beside the module: its extension replaced, or appended when it has none.
std::string TypeLibFileBeside(const std::string& modulePath) {
    const std::size_t dot = LastOneOf(modulePath, ".");
    const std::size_t separator = LastOneOf(modulePath, kSeparators);
    const bool hasExtension =
        dot != std::string::npos && (separator == std::string::npos || dot > separator);
    return (hasExtension ? modulePath.substr(0, dot) : modulePath) + ".tlb";
}

// The folder of the file, ending with its separator; empty when the path names none.
std::string FolderOf(const std::string& path) {
    const std::size_t separator = LastOneOf(path, kSeparators);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// The module's type library, from the module file or else from the ".tlb" beside it; `loaded`
// names the file it came from.
HRESULT LoadModuleTypeLib(HINSTANCE instance, InterfaceOwner<ITypeLib>& library,
                          std::string& loaded) {
    std::string path;
    HRESULT hr = ModuleFileName(instance, path);
    if (FAILED(hr)) {
        return hr;
    }
    ITypeLib* raw = nullptr;
    hr = LoadTypeLib(WideFromAnsi(path).c_str(), &raw);
    if (FAILED(hr)) {
        path = TypeLibFileBeside(path);
        hr = LoadTypeLib(WideFromAnsi(path).c_str(), &raw);
        if (FAILED(hr)) {
            return hr;
        }
    }
    library.reset(raw);
    loaded = path;
    return S_OK;
}

using UnRegisterTypeLibFunction = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);
using RegisterTypeLibFunction = HRESULT(WINAPI*)(ITypeLib*, OLECHAR*, OLECHAR*);

// Frees a library loaded for one call.
struct FreeModule {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleOwner = std::unique_ptr<std::remove_pointer_t<HMODULE>, FreeModule>;

// An entry point of oleaut32 looked up at run time (older systems lack the per-user ones);
// null when missing. `module` keeps the library loaded while the entry point is used.
template <class Function>
Function OleAutomationEntry(ModuleOwner& module, const char* name) {
    module.reset(LoadLibraryA("oleaut32.dll"));
    if (module == nullptr) {
        return nullptr;
    }
    const FARPROC found = GetProcAddress(module.get(), name);
    // Through void(*)(), which GCC accepts as a generic function pointer type.
    return found == nullptr ? nullptr
                            : reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// Set while DllInstall registers for the current user (registration runs on one thread).
thread_local bool t_perUser = false;

// While it lives, keys written under HKEY_CLASSES_ROOT by this process land in the current
// user's classes (HKCU\Software\Classes). Made after the registrar has been created: the class
// root of the current user alone does not hold the registrar's own class.
class ClassesRootForUser {
  public:
    ClassesRootForUser() {
        LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0,
                                         KEY_ALL_ACCESS, nullptr, &m_classes, nullptr);
        if (status == ERROR_SUCCESS) {
            status = RegOverridePredefKey(HKEY_CLASSES_ROOT, m_classes);
        }
        m_status = HRESULT_FROM_WIN32(status);
    }
    ~ClassesRootForUser() {
        if (SUCCEEDED(m_status)) {
            RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        }
        if (m_classes != nullptr) {
            RegCloseKey(m_classes);
        }
    }
    ClassesRootForUser(const ClassesRootForUser&) = delete;
    ClassesRootForUser& operator=(const ClassesRootForUser&) = delete;
    HRESULT Status() const { return m_status; }

  private:
    HKEY m_classes = nullptr;
    HRESULT m_status = E_FAIL;
};

// The redirection when registering per user, else nothing; fails like the redirection.
HRESULT RedirectForUser(std::optional<ClassesRootForUser>& redirect) {
    if (!t_perUser) {
        return S_OK;
    }
    redirect.emplace();
    return redirect->Status();
}

HRESULT UpdateRegistryFromResource(HINSTANCE module, UINT nResID, BOOL bRegister) {
    IRegistrar* raw = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_Registrar, nullptr, CLSCTX_INPROC_SERVER, IID_IRegistrar,
                                  reinterpret_cast<void**>(&raw));
    if (FAILED(hr)) {
        return hr;
    }
    const InterfaceOwner<IRegistrar> registrar(raw);

    std::string path;
    hr = ModuleFileName(module, path);
    if (FAILED(hr)) {
        return hr;
    }
    const std::wstring shortPath = WideFromAnsi(ShortPathOf(path));
    hr = registrar->AddReplacement(L"Module", WithQuotesDoubled(shortPath).c_str());
    if (FAILED(hr)) {
        return hr;
    }
    std::optional<ClassesRootForUser> redirect;
    hr = RedirectForUser(redirect);
    if (FAILED(hr)) {
        return hr;
    }
    return bRegister ? registrar->ResourceRegister(shortPath.c_str(), nResID, L"REGISTRY")
                     : registrar->ResourceUnregister(shortPath.c_str(), nResID, L"REGISTRY");
}

HRESULT RegisterTypeLib(HINSTANCE module) {
    InterfaceOwner<ITypeLib> library;
    std::string path;
    HRESULT hr = LoadModuleTypeLib(module, library, path);
    if (FAILED(hr)) {
        return hr;
    }
    std::wstring widePath = WideFromAnsi(path);
    std::wstring helpFolder = WideFromAnsi(FolderOf(path));
    OLECHAR* help = helpFolder.empty() ? nullptr : helpFolder.data();
    if (!t_perUser) {
        return ::RegisterTypeLib(library.get(), widePath.data(), help);
    }
    // The per-user entry point where the system has it; under the redirection either way, for
    // systems whose per-user entry point writes the machine's keys.
    std::optional<ClassesRootForUser> redirect;
    hr = RedirectForUser(redirect);
    if (FAILED(hr)) {
        return hr;
    }
    ModuleOwner oleaut;
    const auto forUser =
        OleAutomationEntry<RegisterTypeLibFunction>(oleaut, "RegisterTypeLibForUser");
    return forUser != nullptr ? forUser(library.get(), widePath.data(), help)
                              : ::RegisterTypeLib(library.get(), widePath.data(), help);
}

HRESULT UnRegisterTypeLib(HINSTANCE module) {
    InterfaceOwner<ITypeLib> library;
    std::string path;
    HRESULT hr = LoadModuleTypeLib(module, library, path);
    if (FAILED(hr)) {
        return hr;
    }
    TLIBATTR* attributes = nullptr;
    hr = library->GetLibAttr(&attributes);
    if (FAILED(hr)) {
        return hr;
    }
    std::optional<ClassesRootForUser> redirect;
    hr = RedirectForUser(redirect);
    if (SUCCEEDED(hr)) {
        // Looked up at run time: where oleaut32 lacks it, the library simply stays registered.
        ModuleOwner oleaut;
        UnRegisterTypeLibFunction unregister = nullptr;
        if (t_perUser) {
            unregister =
                OleAutomationEntry<UnRegisterTypeLibFunction>(oleaut, "UnRegisterTypeLibForUser");
        }
        if (unregister == nullptr) {
            unregister = OleAutomationEntry<UnRegisterTypeLibFunction>(oleaut, "UnRegisterTypeLib");
        }
        hr = unregister == nullptr
                 ? HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)
                 : unregister(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                              attributes->lcid, attributes->syskind);
    }
    library->ReleaseTLibAttr(attributes);
    return hr;
}

// Deletes the key `path` under `parent` if it holds neither subkeys nor values.
void DeleteIfEmpty(HKEY parent, const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    DWORD subkeys = 0;
    DWORD values = 0;
    const LSTATUS status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr,
                                            nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS && subkeys == 0 && values == 0) {
        RegDeleteKeyW(parent, path);
    }
}

// The folders of the user's class root that registration made and that nothing else uses: an
// unregistration leaves the user's classes as they were before.
void RemoveEmptyUserClassFolders() {
    HKEY classes = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, KEY_READ | KEY_WRITE, &classes) !=
        ERROR_SUCCESS) {
        return;
    }
    for (const wchar_t* folder :
         {L"CLSID", L"Wow6432Node\\CLSID", L"Wow6432Node", L"Interface", L"TypeLib"}) {
        DeleteIfEmpty(classes, folder);
    }
    RegCloseKey(classes);
}

const ModuleRegistration kPlatformRegistration = {UpdateRegistryFromResource, RegisterTypeLib,
                                                  UnRegisterTypeLib};

}  // namespace

const ModuleRegistration& PlatformRegistration() {
    return kPlatformRegistration;
}

HRESULT UpdatePerUserRegistration(BOOL bRegister) {
    t_perUser = true;
    const HRESULT hr = bRegister ? g_module.RegisterServer(TRUE) : g_module.UnregisterServer(TRUE);
    t_perUser = false;
    if (!bRegister) {
        RemoveEmptyUserClassFolders();
    }
    return hr;
}

}  // namespace tavrel::atl

STDAPI DllRegisterServer() {
    return tavrel::atl::g_module.RegisterServer(TRUE);
}

// Reports nothing, as the platform's registration tools expect: S_OK even when the registrar is
// missing or nothing was registered.
STDAPI DllUnregisterServer() {
    return tavrel::atl::g_module.UnregisterServer(TRUE);
}
