// For a system without apartments: CComSerialized<Base> gives an apartment-threaded class an
// exact count and one call at a time. Its reference count changes atomically, and every call
// of its interfaces runs under a lock of the object's own, recursive because a late-bound call
// reaches the object's vtable methods while it holds it. Separate objects run in parallel. It
// also keeps the module loaded until the whole object is destroyed.
//
// The class's own interface methods take the lock with CallLock (the class that knows them
// derives from this one); IDispatch's four are taken here.
#pragma once

#include "atl_creators.h"
#include "atl_module.h"
#include "atl_objects.h"
#include "atl_sync.h"
#include "com_platform.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tavrel::atl {

// Holds the module while any part of an object exists. As the first base it is made before the
// class and destroyed after it, so that another thread's unloading never finds the module free
// while the class's destructor still runs in it.
class CComModuleHold {
  protected:
    CComModuleHold() { g_module.Lock(); }
    ~CComModuleHold() { g_module.Unlock(); }
    CComModuleHold(const CComModuleHold&) = delete;
    CComModuleHold& operator=(const CComModuleHold&) = delete;
};

template <class Base>
class CComSerialized : private CComModuleHold, public Base {
  public:
    // The aggregated wrapper keeps its own count with this model.
    using ThreadModelType = CComMultiThreadModel;

    // Found by the wrappers' AddRef and Release in place of the base's plain counts.
    ULONG InternalAddRef() { return CComMultiThreadModel::Increment(&this->m_dwRef); }
    ULONG InternalRelease() { return CComMultiThreadModel::Decrement(&this->m_dwRef); }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
        const CallLock lock(*this);
        return Base::GetTypeInfoCount(pctinfo);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) override {
        const CallLock lock(*this);
        return Base::GetTypeInfo(itinfo, lcid, pptinfo);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                            LCID lcid, DISPID* rgdispid) override {
        const CallLock lock(*this);
        return Base::GetIDsOfNames(riid, rgszNames, cNames, lcid, rgdispid);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pdispparams, VARIANT* pvarResult,
                                     EXCEPINFO* pexcepinfo, UINT* puArgErr) override {
        const CallLock lock(*this);
        return Base::Invoke(dispidMember, riid, lcid, wFlags, pdispparams, pvarResult, pexcepinfo,
                            puArgErr);
    }

  protected:
    // Holds the object's call lock for one call.
    class CallLock {
      public:
        explicit CallLock(CComSerialized& object) : m_guard(object.m_csCalls) {}

      private:
        ScopedLock<CComAutoCriticalSection> m_guard;
    };

  private:
    CComAutoCriticalSection m_csCalls;
};

}  // namespace tavrel::atl

#pragma GCC diagnostic pop
