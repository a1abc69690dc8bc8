// IEnumVARIANT, what an object's _NewEnum (DISPID_NEWENUM) gives For Each to walk.
#pragma once

#include "com_platform.h"

namespace tavrel::script {

constexpr DISPID kNewEnumId = -4;

// {00020404-0000-0000-C000-000000000046}
inline constexpr IID kEnumVariantIid = {
    0x00020404, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
struct EnumVariant : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* elements, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(EnumVariant** copy) = 0;
};
#pragma GCC diagnostic pop

}  // namespace tavrel::script
