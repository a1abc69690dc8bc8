#include "atl_module.h"

#include <atomic>
#include <memory>
#include <new>
#include <type_traits>

namespace tavrel::atl {

CComModule g_module;
// Nothing of it is destroyed at process exit, before the module's detach has used it.
static_assert(std::is_trivially_destructible_v<CComModule>);

struct CComModule::TermNode {
    TermFunction* function;
    DWORD_PTR argument;
    TermNode* next;
};

HRESULT CComModule::Init(ObjectMapEntry* pObjMap, HINSTANCE hInstance, const GUID* plibid,
                         const ModuleRegistration* registration) {
    m_pObjMap = pObjMap;
    m_hInst = hInstance;
    m_pRegistration = registration;
    m_nLockCnt = 0;
    m_csTypeInfoHolder.Init();
    m_csObjMap.Init();
    m_pTermFuncs = nullptr;
    if (plibid != nullptr) {
        m_libid = *plibid;
    }
    return S_OK;
}

void CComModule::Term() {
    for (ObjectMapEntry* entry = m_pObjMap; entry != nullptr && entry->pclsid != nullptr; ++entry) {
        if (entry->pCF != nullptr) {
            entry->pCF->Release();
        }
        entry->pCF = nullptr;
    }
    m_csTypeInfoHolder.Term();
    m_csObjMap.Term();
    while (m_pTermFuncs != nullptr) {
        std::unique_ptr<TermNode> node(m_pTermFuncs);
        m_pTermFuncs = node->next;
        node->function(node->argument);
    }
}

HRESULT CComModule::AddTermFunc(TermFunction* function, DWORD_PTR dw) {
    std::unique_ptr<TermNode> node;
    try {
        node = std::make_unique<TermNode>(TermNode{function, dw, nullptr});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ScopedLock<CComCriticalSection> guard(m_csTypeInfoHolder);
    node->next = m_pTermFuncs;
    m_pTermFuncs = node.release();
    return S_OK;
}

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    HRESULT hr = S_OK;
    for (ObjectMapEntry* entry = m_pObjMap; entry != nullptr && entry->pclsid != nullptr; ++entry) {
        if (entry->pfnGetClassObject == nullptr || !(*entry->pclsid == rclsid)) {
            continue;
        }
        // Made once: tested before the lock and again under it.
        std::atomic_ref<IUnknown*> cached(entry->pCF);
        if (cached.load(std::memory_order_acquire) == nullptr) {
            ScopedLock<CComCriticalSection> guard(m_csObjMap);
            if (cached.load(std::memory_order_acquire) == nullptr) {
                IUnknown* made = nullptr;
                hr = entry->pfnGetClassObject(reinterpret_cast<void*>(entry->pfnCreateInstance),
                                              IID_IUnknown, reinterpret_cast<void**>(&made));
                cached.store(made, std::memory_order_release);
            }
        }
        if (IUnknown* classObject = cached.load(std::memory_order_acquire)) {
            hr = classObject->QueryInterface(riid, ppv);
        }
        break;
    }
    if (*ppv == nullptr && hr == S_OK) {
        hr = CLASS_E_CLASSNOTAVAILABLE;
    }
    return hr;
}

}  // namespace tavrel::atl
