// The server module under test, loaded as a client process loads it: its four entry points
// reached by name, loaded through the library loader (the module's path is per
// platform: server_module_posix.cpp, server_module_win32.cpp).
#pragma once

#include <memory>
#include <string>

#include "com_platform.h"
#include "library_loader.h"

namespace tavrel::testing {

class ServerModule {
  public:
    // Loads the module file; on failure `error` says why and the result is null.
    static std::unique_ptr<ServerModule> Load(const std::string& path, std::string& error);
    ~ServerModule() = default;
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;

    HRESULT CanUnloadNow() const { return m_canUnloadNow(); }
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** ppv) const {
        return m_getClassObject(clsid, iid, ppv);
    }
    HRESULT RegisterServer() const { return m_registerServer(); }
    HRESULT UnregisterServer() const { return m_unregisterServer(); }

  private:
    using NoArguments = HRESULT(STDAPICALLTYPE*)();
    using GetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

    ServerModule() = default;

    std::unique_ptr<LoadedLibrary> m_library;
    NoArguments m_canUnloadNow = nullptr;
    GetClassObjectFunction m_getClassObject = nullptr;
    NoArguments m_registerServer = nullptr;
    NoArguments m_unregisterServer = nullptr;
};

// The module file the build made (set by the build as TAVREL_MODULE_PATH).
std::string BuiltModulePath();

// A registry of the test's own while it lives, so that registration never touches the user's.
class PrivateRegistry {
  public:
    PrivateRegistry();
    ~PrivateRegistry();
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;

  private:
    std::string m_folder;
    std::string m_previous;
    bool m_hadPrevious = false;
    std::string m_previousDirs;
    bool m_hadPreviousDirs = false;
};

}  // namespace tavrel::testing
