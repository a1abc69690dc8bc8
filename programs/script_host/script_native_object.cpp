#include "script_native_object.h"

#include "script_names.h"
#include "text_conversion.h"

namespace tavrel::script {
namespace {

// {5C3A6E1D-8F2B-4B7E-9D41-7A0C2E9B3F15}: asked of an object only to find the host's own.
constexpr IID kNativeObjectIid = {
    0x5C3A6E1D, 0x8F2B, 0x4B7E, {0x9D, 0x41, 0x7A, 0x0C, 0x2E, 0x9B, 0x3F, 0x15}};

bool SameIid(REFIID a, const IID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::equal(std::begin(a.Data4), std::end(a.Data4), std::begin(b.Data4));
}

}  // namespace

DISPID NativeObject::Find(std::string_view name) const {
    const std::string lower = Lower(name);
    for (const Member& member : Members()) {
        if (lower == member.name) {
            return member.id;
        }
    }
    return DISPID_UNKNOWN;
}

HRESULT NativeObject::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (SameIid(riid, kNativeObjectIid) || SameIid(riid, IID_IUnknown) ||
        SameIid(riid, IID_IDispatch)) {
        AddRef();
        *object = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG NativeObject::AddRef() {
    return ++m_references;
}

ULONG NativeObject::Release() {
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT NativeObject::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT NativeObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr) {
        *info = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT NativeObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (names == nullptr || ids == nullptr || count == 0) {
        return E_INVALIDARG;
    }
    std::u16string_view name(names[0]);
    ids[0] = Find(com::Utf8FromUtf16(name));
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
    }
    return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT NativeObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                             VARIANT* result, EXCEPINFO* exception, UINT*) {
    try {
        std::vector<Value> arguments;
        const UINT count = parameters != nullptr ? parameters->cArgs : 0;
        const UINT named = parameters != nullptr ? parameters->cNamedArgs : 0;
        // rgvarg holds them last first; a put's value (the named argument) comes first.
        for (UINT i = count; i > named; --i) {
            VARIANT copy;
            VariantInit(&copy);
            const VARIANT& given = parameters->rgvarg[i - 1];
            const VARIANT& plain = given.vt == (VT_BYREF | VT_VARIANT) ? *given.pvarVal : given;
            if (FAILED(VariantCopy(&copy, &plain))) {
                return DISP_E_TYPEMISMATCH;
            }
            arguments.push_back(Value::Adopt(copy));
        }
        if (named == 1) {
            VARIANT copy;
            VariantInit(&copy);
            if (FAILED(VariantCopy(&copy, &parameters->rgvarg[0]))) {
                return DISP_E_TYPEMISMATCH;
            }
            arguments.push_back(Value::Adopt(copy));
        }
        Value value = Call(id, flags, arguments);
        if (result != nullptr) {
            if (value.IsArray()) {
                return DISP_E_TYPEMISMATCH;
            }
            *result = value.ToVariant();
        }
        return S_OK;
    } catch (const RuntimeError& error) {
        if (exception != nullptr) {
            *exception = EXCEPINFO{};
            exception->scode =
                static_cast<SCODE>(0x800A0000u | static_cast<unsigned>(error.number & 0xFFFF));
            const std::u16string text = com::Utf16FromUtf8(error.description);
            exception->bstrDescription =
                SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        }
        return DISP_E_EXCEPTION;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

NativeObject* AsNative(IUnknown* object) {
    if (object == nullptr) {
        return nullptr;
    }
    void* native = nullptr;
    if (FAILED(object->QueryInterface(kNativeObjectIid, &native)) || native == nullptr) {
        return nullptr;
    }
    auto* found = static_cast<NativeObject*>(static_cast<IDispatch*>(native));
    found->Release();  // the caller's reference keeps it
    return found;
}

Value ValueOfNative(NativeObject* object) {
    return Value::AdoptObject(object);
}

void CheckArgumentCount(const std::vector<Value>& arguments, std::size_t minimum,
                        std::size_t maximum, const std::string& member) {
    if (arguments.size() < minimum || arguments.size() > maximum) {
        throw HostError(450, member);
    }
}

}  // namespace tavrel::script
