// IDispatch served from the registered type library: CComTypeInfoHolder loads the interface's
// type information on the first late-bound call (once per module, under the module's
// type-information lock) and keeps it with a cache of the method names; IDispatchImpl hands the
// four IDispatch methods to it.
#pragma once

#include <atomic>

#include "atl_module.h"
#include "com_platform.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tavrel::atl {

class CComTypeInfoHolder {
  public:
    constexpr CComTypeInfoHolder(const GUID* pguid, const GUID* plibid, WORD wMajor, WORD wMinor)
        : m_pguid(pguid), m_plibid(plibid), m_wMajor(wMajor), m_wMinor(wMinor) {}

    HRESULT GetTypeInfo(UINT itinfo, LCID lcid, ITypeInfo** pptinfo);
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgdispid);
    HRESULT Invoke(IDispatch* instance, DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pdispparams, VARIANT* pvarResult, EXCEPINFO* pexcepinfo,
                   UINT* puArgErr);

    // The termination function: releases the type information and frees the name cache.
    static void WINAPI Cleanup(DWORD_PTR dw);

  private:
    struct NameEntry {
        BSTR name;  // owned; null when the lookups for this function failed
        UINT length;
        DISPID id;
    };

    // Loads the type information if it is not loaded yet.
    HRESULT EnsureTI(LCID lcid);
    void LoadNameCache(ITypeInfo* info);

    const GUID* m_pguid;
    const GUID* m_plibid;
    WORD m_wMajor;
    WORD m_wMinor;
    std::atomic<ITypeInfo*> m_pInfo{nullptr};  // one reference, owned
    NameEntry* m_pMap = nullptr;               // owned
    UINT m_nCount = 0;
};

// The IDispatch half of a dual interface T, from the type library *plibid.
template <class T, const IID* piid, const GUID* plibid, WORD wMajor = 1, WORD wMinor = 0>
class IDispatchImpl : public T {
  public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
        if (pctinfo == nullptr) {
            return E_POINTER;
        }
        *pctinfo = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) override {
        return s_typeInfo.GetTypeInfo(itinfo, lcid, pptinfo);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                            LCID lcid, DISPID* rgdispid) override {
        return s_typeInfo.GetIDsOfNames(riid, rgszNames, cNames, lcid, rgdispid);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pdispparams, VARIANT* pvarResult,
                                     EXCEPINFO* pexcepinfo, UINT* puArgErr) override {
        return s_typeInfo.Invoke(static_cast<T*>(this), dispidMember, riid, lcid, wFlags,
                                 pdispparams, pvarResult, pexcepinfo, puArgErr);
    }

  private:
    // One holder per interface serves every object of the module.
    static inline CComTypeInfoHolder s_typeInfo{piid, plibid, wMajor, wMinor};
};

}  // namespace tavrel::atl

#pragma GCC diagnostic pop
