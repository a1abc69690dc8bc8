#include <cstring>
#include <memory>
#include <new>

#include "atl_dispatch.h"

namespace tavrel::atl {

HRESULT CComTypeInfoHolder::EnsureTI(LCID lcid) {
    if (m_pInfo.load(std::memory_order_acquire) != nullptr) {
        return S_OK;
    }
    ScopedLock<CComCriticalSection> guard(g_module.m_csTypeInfoHolder);
    if (m_pInfo.load(std::memory_order_acquire) != nullptr) {
        return S_OK;  // loaded by another caller meanwhile
    }
    ITypeLib* library = nullptr;
    HRESULT hr = LoadRegTypeLib(*m_plibid, m_wMajor, m_wMinor, lcid, &library);
    if (FAILED(hr)) {
        return hr;
    }
    ITypeInfo* info = nullptr;
    hr = library->GetTypeInfoOfGuid(*m_pguid, &info);
    if (FAILED(hr)) {
        library->Release();
        return hr;
    }
    ITypeInfo2* info2 = nullptr;
    if (SUCCEEDED(info->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(&info2)))) {
        info->Release();
        info = info2;
    }
    hr = g_module.AddTermFunc(&Cleanup, reinterpret_cast<DWORD_PTR>(this));
    if (FAILED(hr)) {
        // Without its termination function it would never be released: do not keep it.
        info->Release();
        library->Release();
        return hr;
    }
    LoadNameCache(info);
    m_pInfo.store(info, std::memory_order_release);
    library->Release();
    return S_OK;
}

void CComTypeInfoHolder::LoadNameCache(ITypeInfo* info) {
    TYPEATTR* attributes = nullptr;
    if (FAILED(info->GetTypeAttr(&attributes))) {
        return;  // no cache: every lookup asks the type information
    }
    const UINT count = attributes->cFuncs;
    std::unique_ptr<NameEntry[]> entries;
    try {
        entries = std::make_unique<NameEntry[]>(count);
    } catch (const std::bad_alloc&) {
        // No cache: every lookup asks the type information.
    }
    if (entries != nullptr) {
        for (UINT i = 0; i < count; ++i) {
            FUNCDESC* function = nullptr;
            if (FAILED(info->GetFuncDesc(i, &function))) {
                continue;
            }
            BSTR name = nullptr;
            if (SUCCEEDED(
                    info->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr)) &&
                name != nullptr) {
                entries[i] = {name, SysStringLen(name), function->memid};
            }
            info->ReleaseFuncDesc(function);
        }
        m_nCount = count;
        m_pMap = entries.release();
    }
    info->ReleaseTypeAttr(attributes);
}

void CComTypeInfoHolder::Cleanup(DWORD_PTR dw) {
    auto* holder = reinterpret_cast<CComTypeInfoHolder*>(dw);
    if (ITypeInfo* info = holder->m_pInfo.exchange(nullptr)) {
        info->Release();
    }
    std::unique_ptr<NameEntry[]> entries(holder->m_pMap);
    for (UINT i = 0; i < holder->m_nCount; ++i) {
        SysFreeString(entries[i].name);
    }
    holder->m_pMap = nullptr;
    holder->m_nCount = 0;
}

HRESULT CComTypeInfoHolder::GetTypeInfo(UINT, LCID lcid, ITypeInfo** pptinfo) {
    if (pptinfo == nullptr) {
        return E_POINTER;
    }
    *pptinfo = nullptr;
    const HRESULT hr = EnsureTI(lcid);
    if (FAILED(hr)) {
        return hr;
    }
    ITypeInfo* info = m_pInfo.load(std::memory_order_acquire);
    info->AddRef();
    *pptinfo = info;
    return S_OK;
}

HRESULT CComTypeInfoHolder::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                          DISPID* rgdispid) {
    HRESULT hr = EnsureTI(lcid);
    if (FAILED(hr)) {
        return hr;
    }
    if (cNames > 0 && (rgszNames == nullptr || rgdispid == nullptr)) {
        return E_INVALIDARG;
    }
    ITypeInfo* info = m_pInfo.load(std::memory_order_acquire);
    for (UINT i = 0; i < cNames; ++i) {
        if (rgszNames[i] == nullptr) {
            return E_INVALIDARG;
        }
        const auto length = static_cast<UINT>(lstrlenW(rgszNames[i]));
        bool cached = false;
        // Exactly as declared: the cache, searched from its last entry to its first.
        for (UINT j = m_nCount; j-- > 0 && !cached;) {
            const NameEntry& entry = m_pMap[j];
            if (entry.name != nullptr && entry.length == length &&
                std::memcmp(entry.name, rgszNames[i], length * sizeof(OLECHAR)) == 0) {
                rgdispid[i] = entry.id;
                cached = true;
            }
        }
        if (!cached) {
            // Any other spelling: the type information's own lookup, one name at a time.
            hr = info->GetIDsOfNames(rgszNames + i, 1, rgdispid + i);
            if (FAILED(hr)) {
                return hr;
            }
        }
    }
    return S_OK;
}

HRESULT CComTypeInfoHolder::Invoke(IDispatch* instance, DISPID dispidMember, REFIID, LCID lcid,
                                   WORD wFlags, DISPPARAMS* pdispparams, VARIANT* pvarResult,
                                   EXCEPINFO* pexcepinfo, UINT* puArgErr) {
    const HRESULT hr = EnsureTI(lcid);
    if (FAILED(hr)) {
        return hr;
    }
    return m_pInfo.load(std::memory_order_acquire)
        ->Invoke(instance, dispidMember, wFlags, pdispparams, pvarResult, pexcepinfo, puArgErr);
}

}  // namespace tavrel::atl
