// Registration of the object map's classes and of the type library; the platform's part comes
// from the module (ModuleRegistration, handed over at Init).
#include "atl_module.h"

namespace tavrel::atl {

HRESULT CComModule::RegisterServer(BOOL bRegTypeLib) {
    for (ObjectMapEntry* entry = m_pObjMap; entry != nullptr && entry->pclsid != nullptr; ++entry) {
        if (entry->pfnGetObjectDescription() != nullptr) {
            continue;
        }
        const HRESULT hr = entry->pfnUpdateRegistry(TRUE);
        if (FAILED(hr)) {
            return hr;
        }
        // Component categories: the classes declare none.
    }
    return bRegTypeLib ? RegisterTypeLib() : S_OK;
}

HRESULT CComModule::UnregisterServer(BOOL bUnRegTypeLib) {
    for (ObjectMapEntry* entry = m_pObjMap; entry != nullptr && entry->pclsid != nullptr; ++entry) {
        if (entry->pfnGetObjectDescription() != nullptr) {
            continue;
        }
        entry->pfnUpdateRegistry(FALSE);
    }
    if (bUnRegTypeLib) {
        UnRegisterTypeLib();
    }
    return S_OK;
}

HRESULT CComModule::UpdateRegistryFromResource(UINT nResID, BOOL bRegister) {
    return m_pRegistration != nullptr
               ? m_pRegistration->updateRegistryFromResource(m_hInst, nResID, bRegister)
               : E_UNEXPECTED;
}

HRESULT CComModule::RegisterTypeLib() {
    return m_pRegistration != nullptr ? m_pRegistration->registerTypeLib(m_hInst) : E_UNEXPECTED;
}

HRESULT CComModule::UnRegisterTypeLib() {
    return m_pRegistration != nullptr ? m_pRegistration->unRegisterTypeLib(m_hInst) : E_UNEXPECTED;
}

}  // namespace tavrel::atl
