/*
 * Reads an object's default member as a plain value and finds an object's type name. Both
 * functions first ask AsNative for one of the host's own objects and call it directly; others go
 * through IDispatch.
 */
#include "script_dispatch.h"

#include <memory>

#include "script_errors.h"
#include "script_native_object.h"

namespace tavrel::script {

Value DefaultValue(const Value& value, const std::string& detail) {
    IDispatch* object = value.Object();
    if (object == nullptr) {
        // Nothing gives error 91, a value that is no object at all 438.
        throw HostError(value.IsNothing() ? 91 : 438, detail);
    }
    if (NativeObject* native = AsNative(object)) {
        std::vector<Value> none;
        Value plain = native->Call(DISPID_VALUE, DISPATCH_PROPERTYGET, none);
        // A default member that is itself an object is refused, not followed further.
        if (plain.IsObject()) {
            throw HostError(438, detail);
        }
        return plain;
    }
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT,
                                      DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    if (FAILED(hr)) {
        throw ObjectError(DISP_E_MEMBERNOTFOUND, detail);
    }
    Value plain = Value::Adopt(result);
    if (plain.IsObject()) {
        throw HostError(438, detail);
    }
    return plain;
}

std::string TypeNameOf(IDispatch* object) {
    if (NativeObject* native = AsNative(object)) {
        return native->TypeName();
    }
    ITypeInfo* info = nullptr;
    if (SUCCEEDED(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)) && info != nullptr) {
        BSTR typeName = nullptr;
        const HRESULT hr =
            info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr);
        info->Release();
        // Frees the name on both ways out; SysFreeString accepts null, so a failed call needs no
        // extra case.
        const std::unique_ptr<OLECHAR, decltype(&SysFreeString)> owned(typeName, &SysFreeString);
        if (SUCCEEDED(hr) && typeName != nullptr) {
            return Utf8(typeName);
        }
    }
    return "Object";
}

}  // namespace tavrel::script
