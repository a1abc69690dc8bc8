// A component class without the module's wrappers, for tests that own the object directly:
// QueryInterface answers from the class's interface map, counts are not kept, and the module's
// lock count is not touched.
#pragma once

#include "atl.h"

namespace tavrel::testing {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

template <class Base>
class UncountedObject final : public Base {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppvObject) override {
        return Base::InternalQueryInterface(static_cast<Base*>(this), Base::GetInterfaceMap(), iid,
                                            ppvObject);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

#pragma GCC diagnostic pop

}  // namespace tavrel::testing
