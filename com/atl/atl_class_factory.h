// The class object (CComClassFactory, made by the module inside CComObjectCached) and
// CComCoClass, which makes a class creatable through it, standalone or aggregated.
#pragma once

#include "atl_creators.h"
#include "atl_module.h"
#include "atl_object_root.h"
#include "atl_objects.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tavrel::atl {

class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComMultiThreadModel> {
  public:
    static const InterfaceMapEntry* GetInterfaceMap() {
        static const InterfaceMapEntry entries[] = {
            {&IID_IClassFactory, &InterfaceOf<CComClassFactory, IClassFactory>},
            {nullptr, nullptr}};
        return entries;
    }

    // The creator's context is the instance creator of the object-map entry.
    void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<CreatorFunction*>(pv); }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                             void** ppvObj) override {
        if (ppvObj == nullptr) {
            return E_POINTER;
        }
        *ppvObj = nullptr;
        // An aggregated object can only hand its own IUnknown to its outer object.
        if (pUnkOuter != nullptr && !(riid == IID_IUnknown)) {
            return CLASS_E_NOAGGREGATION;
        }
        return m_pfnCreateInstance(pUnkOuter, riid, ppvObj);
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override {
        if (fLock) {
            g_module.Lock();
        } else {
            g_module.Unlock();
        }
        return S_OK;
    }

  private:
    CreatorFunction* m_pfnCreateInstance = nullptr;
};

// Base of a creatable class T with class identifier *pclsid: aggregatable, one class object.
template <class T, const CLSID* pclsid>
class CComCoClass {
  public:
    using CreatorClass = CComCreator2<CComCreator<CComObject<T>>, CComCreator<CComAggObject<T>>>;
    using ClassFactoryCreatorClass = CComCreator<CComObjectCached<CComClassFactory>>;

    static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
    // None: the class takes part in registration.
    static const OLECHAR* WINAPI GetObjectDescription() { return nullptr; }
    // None: the class declares no component categories.
    static const CategoryMapEntry* GetCategoryMap() { return nullptr; }
};

}  // namespace tavrel::atl

#pragma GCC diagnostic pop
