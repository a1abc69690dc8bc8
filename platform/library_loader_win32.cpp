// LoadLibraryExW, GetProcAddress and FreeLibrary. A bare name is tried beside this module
// first (found with GetModuleHandleExW and GetModuleFileNameW), then in the system's safe
// search, which leaves out the current directory, so that no folder the host happens to run
// in can plant a library; then, as a program's ordinary search goes on, in the Windows folder
// and in each absolute folder of PATH (never a relative one, which would lead to the current
// directory).
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library_loader.h"
#include "windows_search_path.h"

namespace tavrel {
namespace {

class Win32Library final : public LoadedLibrary {
  public:
    explicit Win32Library(HMODULE module) : m_module(module) {}
    ~Win32Library() override { FreeLibrary(m_module); }
    Win32Library(const Win32Library&) = delete;
    Win32Library& operator=(const Win32Library&) = delete;

    LibraryFunction Find(const char* name) override {
        if (name == nullptr) {
            return nullptr;
        }
        // Through void(*)(), the one function type every other converts to without a warning.
        return reinterpret_cast<LibraryFunction>(GetProcAddress(m_module, name));
    }

  private:
    HMODULE m_module;
};

// Loading a broken library must not show the system's error box inside the host.
class QuietErrors {
  public:
    QuietErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &m_old); }
    ~QuietErrors() { SetThreadErrorMode(m_old, nullptr); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

  private:
    DWORD m_old = 0;
};

// The system's text for an error code, without its line break.
std::string ErrorText(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length > 0 ? std::string(text, length) : std::string();
    LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) {
        result.pop_back();
    }
    return result.empty() ? "error " + std::to_string(code) : result;
}

std::unique_ptr<LoadedLibrary> Open(const std::wstring& name, DWORD searchFlags,
                                    std::string& error) {
    QuietErrors quiet;
    HMODULE module = LoadLibraryExW(name.c_str(), nullptr, searchFlags);
    if (module == nullptr) {
        error = ErrorText(GetLastError());
        return nullptr;
    }
    return std::make_unique<Win32Library>(module);
}

std::wstring Widen(const std::string& text) {
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The folder of the DLL or program that holds this code; empty if unknown.
std::wstring OwnModuleFolder() {
    static const int anchor = 0;
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&anchor), &self)) {
        return {};
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) {
            return {};
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring Variable(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD length =
            GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            return {};
        }
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);  // the size asked for, with its terminating NUL
    }
}

std::wstring WindowsFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length == 0 || length >= folder.size()) {
        return {};
    }
    folder.resize(length);
    return folder;
}

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) {
        return folder + name;
    }
    return folder + L"\\" + name;
}

constexpr DWORD kSafeSearch = LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
// A library loaded by its full path also finds its own dependencies beside it.
constexpr DWORD kFromFolder = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

class Win32LibraryLoader final : public LibraryLoader {
  public:
    using LibraryLoader::Load;
    std::unique_ptr<LoadedLibrary> Load(const std::string& fileName, std::string& error) override {
        const std::wstring name = Widen(fileName);
        if (name.empty() || name.find(L'\0') != std::wstring::npos) {
            error = fileName.empty() ? "no library name was given"
                                     : "the library name is no valid file name";
            return nullptr;
        }
        if (name.find_first_of(L"\\/:") != std::wstring::npos) {
            std::error_code failure;
            const auto full = std::filesystem::absolute(std::filesystem::path(name), failure);
            if (failure) {
                error = fileName + ": " + failure.message();
                return nullptr;
            }
            return Named(fileName, Open(full.wstring(), kFromFolder, error), error);
        }
        if (const std::wstring folder = OwnModuleFolder(); !folder.empty()) {
            std::string ignored;  // not beside this module: the system's search is next
            if (auto library = Open(InFolder(folder, name), kFromFolder, ignored)) {
                return library;
            }
        }
        if (auto library = Open(name, kSafeSearch, error)) {
            return library;
        }
        // The safe search's failure is the one reported: the folders below are a fallback.
        std::vector<std::wstring> folders = AbsoluteSearchFolders(Variable(L"PATH"));
        if (const std::wstring windows = WindowsFolder(); !windows.empty()) {
            folders.insert(folders.begin(), windows);
        }
        for (const std::wstring& folder : folders) {
            std::string ignored;
            if (auto library = Open(InFolder(folder, name), kFromFolder, ignored)) {
                return library;
            }
        }
        return Named(fileName, nullptr, error);
    }

  private:
    // A failure's text names the file, as the other platform's does.
    static std::unique_ptr<LoadedLibrary> Named(const std::string& fileName,
                                                std::unique_ptr<LoadedLibrary> library,
                                                std::string& error) {
        if (!library) {
            error = fileName + ": " + error;
        }
        return library;
    }
};

}  // namespace

std::shared_ptr<LibraryLoader> MakePlatformLibraryLoader() {
    return std::make_shared<Win32LibraryLoader>();
}

}  // namespace tavrel
