// The module loaded with the Windows loader. The build copies Tavrel.DLL beside the test
// program, as an application ships it.
#include <string>

#include "server_module.h"

namespace tavrel::testing {
namespace {

std::string LastErrorText(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    return result;
}

// GetProcAddress gives a generic function pointer; the entry point's own type is known.
template <class Function>
Function EntryPoint(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

std::unique_ptr<ServerModule> ServerModule::Load(const std::string& path, std::string& error) {
    std::unique_ptr<ServerModule> module(new ServerModule());
    HMODULE handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        error = path + ": " + LastErrorText(GetLastError());
        return nullptr;
    }
    module->m_handle = handle;
    module->m_canUnloadNow = EntryPoint<NoArguments>(handle, "DllCanUnloadNow");
    module->m_getClassObject = EntryPoint<GetClassObjectFunction>(handle, "DllGetClassObject");
    module->m_registerServer = EntryPoint<NoArguments>(handle, "DllRegisterServer");
    module->m_unregisterServer = EntryPoint<NoArguments>(handle, "DllUnregisterServer");
    if (module->m_canUnloadNow == nullptr || module->m_getClassObject == nullptr ||
        module->m_registerServer == nullptr || module->m_unregisterServer == nullptr) {
        error = "an entry point is missing from " + path;
        return nullptr;
    }
    return module;
}

ServerModule::~ServerModule() {
    if (m_handle != nullptr) {
        FreeLibrary(static_cast<HMODULE>(m_handle));
    }
}

std::string BuiltModulePath() {
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string path(program, length);
    return path.substr(0, path.find_last_of("\\/") + 1) + "Tavrel.DLL";
}

}  // namespace tavrel::testing
