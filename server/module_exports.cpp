// Two of the server module's four entry points, the same on every platform. DllRegisterServer and
// DllUnregisterServer are in module_registration_*.cpp: how they write and what they report
// differ.
#include "atl.h"

using tavrel::atl::g_module;

STDAPI DllCanUnloadNow() {
    return g_module.GetLockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return g_module.GetClassObject(rclsid, riid, ppv);
}
