// The root of every object of the ATL-like layer: the reference count (or, while aggregated,
// the outer object), the interface map walk, and the construction and release hooks.
#pragma once

#include "atl_sync.h"
#include "com_platform.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tavrel::atl {

// One interface of a class's interface map: its identifier and how to reach it from the
// object. The map ends with an entry whose piid is null; the first entry also answers IUnknown.
struct InterfaceMapEntry {
    const IID* piid;
    IUnknown* (*cast)(void* object);
};

// Reaches interface I of an object of class T.
template <class T, class I>
IUnknown* InterfaceOf(void* object) {
    return static_cast<I*>(static_cast<T*>(object));
}

class CComObjectRootBase {
  public:
    CComObjectRootBase() : m_dwRef(0) {}

    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    // Receives the creator's context; only class objects use it.
    void SetVoid(void*) {}

    // The interface map walk behind every QueryInterface: `object` is the map's class.
    static HRESULT InternalQueryInterface(void* object, const InterfaceMapEntry* entries,
                                          REFIID iid, void** ppvObject) {
        if (ppvObject == nullptr) {
            return E_POINTER;
        }
        *ppvObject = nullptr;
        const bool wantsUnknown = iid == IID_IUnknown;
        for (const InterfaceMapEntry* entry = entries; entry->piid != nullptr; ++entry) {
            if (wantsUnknown || *entry->piid == iid) {
                IUnknown* found = entry->cast(object);
                found->AddRef();
                *ppvObject = found;
                return S_OK;
            }
        }
        return E_NOINTERFACE;
    }

    // While aggregated: the outer object's IUnknown, which owns the count.
    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppvObject) {
        return m_pOuterUnknown->QueryInterface(iid, ppvObject);
    }

  protected:
    // The same word holds the count, or the outer object while aggregated.
    union {
        LONG m_dwRef;
        IUnknown* m_pOuterUnknown;
    };
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
  public:
    using ThreadModelType = ThreadModel;

    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
};

}  // namespace tavrel::atl

#pragma GCC diagnostic pop
