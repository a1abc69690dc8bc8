// DllInstall, which `regsvr32 /n /i:user` calls: registration for the current user, which needs
// no administrator rights. "user" registers (or with bInstall false unregisters) per user; an
// empty command line (or "machine") does what DllRegisterServer and DllUnregisterServer do.
#include <olectl.h>

#include <cwchar>

#include "atl.h"
#include "per_user_registration_win32.h"

namespace {

bool Is(PCWSTR commandLine, const wchar_t* word) {
    return _wcsicmp(commandLine, word) == 0;
}

}  // namespace

STDAPI DllInstall(BOOL bInstall, PCWSTR pszCmdLine) {
    if (pszCmdLine != nullptr && Is(pszCmdLine, L"user")) {
        return tavrel::atl::UpdatePerUserRegistration(bInstall);
    }
    if (pszCmdLine == nullptr || *pszCmdLine == L'\0' || Is(pszCmdLine, L"machine")) {
        return bInstall ? DllRegisterServer() : DllUnregisterServer();
    }
    return E_INVALIDARG;
}
