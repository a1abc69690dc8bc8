#include "script_value.h"

#include <new>

#include "text_conversion.h"

namespace tavrel::script {

Value::Value(const Value& other) {
    VariantInit(&m_value);
    if (FAILED(VariantCopy(&m_value, &other.m_value))) {
        throw std::bad_alloc();
    }
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value::Value(Value&& other) noexcept : m_value(other.m_value) {
    VariantInit(&other.m_value);
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        VariantClear(&m_value);
        m_value = other.m_value;
        VariantInit(&other.m_value);
    }
    return *this;
}

Value Value::Integer(long long number) {
    Value value;
    if (number >= -32768 && number <= 32767) {
        value.m_value.vt = VT_I2;
        value.m_value.iVal = static_cast<SHORT>(number);
    } else if (number >= -2147483648LL && number <= 2147483647LL) {
        value.m_value.vt = VT_I4;
        value.m_value.lVal = static_cast<LONG>(number);
    } else {
        value.m_value.vt = VT_R8;
        value.m_value.dblVal = static_cast<double>(number);
    }
    return value;
}

Value Value::Double(double number) {
    Value value;
    value.m_value.vt = VT_R8;
    value.m_value.dblVal = number;
    return value;
}

Value Value::Boolean(bool flag) {
    Value value;
    value.m_value.vt = VT_BOOL;
    value.m_value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return value;
}

Value Value::Text(const std::string& utf8) {
    const std::u16string wide = com::Utf16FromUtf8(utf8);
    Value value;
    value.m_value.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (value.m_value.bstrVal == nullptr) {
        throw std::bad_alloc();
    }
    value.m_value.vt = VT_BSTR;
    return value;
}

Value Value::Null() {
    Value value;
    value.m_value.vt = VT_NULL;
    return value;
}

Value Value::Nothing() {
    Value value;
    value.m_value.vt = VT_DISPATCH;
    value.m_value.pdispVal = nullptr;
    return value;
}

Value Value::AdoptObject(IDispatch* object) {
    Value value;
    value.m_value.vt = VT_DISPATCH;
    value.m_value.pdispVal = object;
    return value;
}

Value Value::Adopt(VARIANT& variant) {
    Value value;
    value.m_value = variant;
    VariantInit(&variant);
    return value;
}

bool Value::IsNumeric() const {
    switch (m_value.vt) {
        case VT_EMPTY:
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_I8:
        case VT_UI8:
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_BOOL:
            return true;
        default:
            return false;
    }
}

std::string Utf8(BSTR text) {
    return com::Utf8FromUtf16(std::u16string_view(text, SysStringLen(text)));
}

bool TextOf(const Value& value, bool alphaBool, std::string& text) {
    if (value.Type() == VT_NULL) {
        text = "Null";
        return true;
    }
    if (value.IsText()) {
        text = Utf8(value.Raw().bstrVal);
        return true;
    }
    if (value.IsObject()) {
        return false;
    }
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, &value.Raw(), alphaBool ? VARIANT_ALPHABOOL : 0,
                                 VT_BSTR))) {
        return false;
    }
    text = Utf8(converted.bstrVal);
    VariantClear(&converted);
    return true;
}

}  // namespace tavrel::script
