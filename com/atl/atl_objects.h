// The wrappers that give a class its IUnknown: standalone (CComObject), inside an outer object
// (CComAggObject holding a CComContainedObject), and cached by the module (CComObjectCached,
// for class objects). Each deletes itself when its count returns to zero: the one place where an
// object of the layer is destroyed.
#pragma once

#include "atl_module.h"
#include "atl_object_root.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tavrel::atl {

// A standalone object. Each one holds a lock on the module for its whole life.
template <class Base>
class CComObject final : public Base {
  public:
    explicit CComObject(void* = nullptr) { g_module.Lock(); }
    ~CComObject() {
        this->m_dwRef = 1;
        this->FinalRelease();
        g_module.Unlock();
    }
    CComObject(const CComObject&) = delete;
    CComObject& operator=(const CComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppvObject) override {
        return Base::InternalQueryInterface(static_cast<Base*>(this), Base::GetInterfaceMap(), iid,
                                            ppvObject);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = this->InternalRelease();
        if (left == 0) {
            delete this;
        }
        return left;
    }
};

// The inner object of an aggregate: its IUnknown methods, reached through any of its
// interfaces, go to the outer object.
template <class Base>
class CComContainedObject final : public Base {
  public:
    explicit CComContainedObject(void* pv) { this->m_pOuterUnknown = static_cast<IUnknown*>(pv); }
    CComContainedObject(const CComContainedObject&) = delete;
    CComContainedObject& operator=(const CComContainedObject&) = delete;

    // The outer object first; when it does not answer, the inner object's own map.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppvObject) override {
        const HRESULT hr = this->OuterQueryInterface(iid, ppvObject);
        if (SUCCEEDED(hr)) {
            return hr;
        }
        return InternalQueryInterface(iid, ppvObject);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->OuterAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return this->OuterRelease(); }

    HRESULT InternalQueryInterface(REFIID iid, void** ppvObject) {
        return Base::InternalQueryInterface(static_cast<Base*>(this), Base::GetInterfaceMap(), iid,
                                            ppvObject);
    }
};

// The aggregated wrapper: its own IUnknown (handed to the outer object at creation) with its own
// count; every other interface comes from the contained object.
template <class Contained>
class CComAggObject final
    : public IUnknown,
      public CComObjectRootEx<typename Contained::ThreadModelType::ThreadModelNoCS> {
  public:
    explicit CComAggObject(void* pv) : m_contained(pv) { g_module.Lock(); }
    ~CComAggObject() {
        this->m_dwRef = 1;
        this->FinalRelease();
        m_contained.FinalRelease();
        g_module.Unlock();
    }
    CComAggObject(const CComAggObject&) = delete;
    CComAggObject& operator=(const CComAggObject&) = delete;

    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppvObject) override {
        if (ppvObject == nullptr) {
            return E_POINTER;
        }
        *ppvObject = nullptr;
        if (iid == IID_IUnknown) {
            *ppvObject = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained.InternalQueryInterface(iid, ppvObject);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = this->InternalRelease();
        if (left == 0) {
            delete this;
        }
        return left;
    }

  private:
    CComContainedObject<Contained> m_contained;
};

// A class object cached by the module: the module's own reference is the first one, so the
// module's lock count counts only while some client holds a second.
template <class Base>
class CComObjectCached final : public Base {
  public:
    explicit CComObjectCached(void* = nullptr) {}
    ~CComObjectCached() {
        this->m_dwRef = 1;
        this->FinalRelease();
    }
    CComObjectCached(const CComObjectCached&) = delete;
    CComObjectCached& operator=(const CComObjectCached&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppvObject) override {
        return Base::InternalQueryInterface(static_cast<Base*>(this), Base::GetInterfaceMap(), iid,
                                            ppvObject);
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        ScopedLock<typename Base::ThreadModelType::AutoCriticalSection> guard(m_csCached);
        const ULONG count = this->InternalAddRef();
        if (count == 2) {
            g_module.Lock();
        }
        return count;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG count = 0;
        {
            ScopedLock<typename Base::ThreadModelType::AutoCriticalSection> guard(m_csCached);
            count = this->InternalRelease();
            if (count == 1) {
                g_module.Unlock();
            }
        }
        if (count == 0) {
            delete this;
        }
        return count;
    }

  private:
    typename Base::ThreadModelType::AutoCriticalSection m_csCached;
};

}  // namespace tavrel::atl

#pragma GCC diagnostic pop
