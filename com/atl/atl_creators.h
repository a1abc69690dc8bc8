// Creation functions of the object map: CComCreator makes one wrapper, CComCreator2 chooses the
// standalone or the aggregated one by the outer object.
#pragma once

#include <memory>
#include <new>

#include "com_platform.h"

namespace tavrel::atl {

template <class Wrapper>
class CComCreator {
  public:
    // pv: the outer object (aggregated wrappers) or the creator's context (class objects).
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        *ppv = nullptr;
        std::unique_ptr<Wrapper> object;
        try {
            object = std::make_unique<Wrapper>(pv);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;  // the component's constructor found no memory either
        }
        object->SetVoid(pv);
        HRESULT hr = object->FinalConstruct();
        if (hr == S_OK) {
            hr = object->QueryInterface(riid, ppv);
        }
        if (hr == S_OK) {
            object.release();  // owned by its references from now on
        }
        return hr;
    }
};

template <class Standalone, class Aggregated>
class CComCreator2 {
  public:
    static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) {
        return pv == nullptr ? Standalone::CreateInstance(nullptr, riid, ppv)
                             : Aggregated::CreateInstance(pv, riid, ppv);
    }
};

}  // namespace tavrel::atl
