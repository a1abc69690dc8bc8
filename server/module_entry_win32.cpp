// Module attach and detach: DllMain, called by the loader under its lock.
#include "atl.h"
#include "module_registration.h"
#include "object_map.h"
#include "tavrel_idl.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*lpReserved*/) {
    if (dwReason == DLL_PROCESS_ATTACH) {
        tavrel::atl::g_module.Init(tavrel::ObjectMap(), hInstance, &LIBID_TAVRELLib,
                                   &tavrel::atl::PlatformRegistration());
        // The module keeps nothing per thread.
        DisableThreadLibraryCalls(hInstance);
    } else if (dwReason == DLL_PROCESS_DETACH) {
        tavrel::atl::g_module.Term();
    }
    return TRUE;
}
