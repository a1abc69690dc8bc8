#include "script_value.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <new>

#include "text_conversion.h"

namespace tavrel::script {

Value::Value(const Value& other)
    : m_text(other.m_text), m_length(other.m_length), m_array(other.m_array) {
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

Value::Value(Value&& other) noexcept
    : m_value(other.m_value),
      m_text(std::move(other.m_text)),
      m_length(other.m_length),
      m_array(std::move(other.m_array)) {
    VariantInit(&other.m_value);
    other.m_length = 0;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        VariantClear(&m_value);
        m_value = other.m_value;
        VariantInit(&other.m_value);
        m_text = std::move(other.m_text);
        m_length = other.m_length;
        other.m_length = 0;
        m_array = std::move(other.m_array);
    }
    return *this;
}

Value Value::Whole(long long number) {
    if (number >= std::numeric_limits<SHORT>::min() &&
        number <= std::numeric_limits<SHORT>::max()) {
        return Integer(static_cast<SHORT>(number));
    }
    if (number >= std::numeric_limits<LONG>::min() && number <= std::numeric_limits<LONG>::max()) {
        return Long(static_cast<LONG>(number));
    }
    return Double(static_cast<double>(number));
}

Value Value::Integer(SHORT number) {
    Value value;
    value.m_value.vt = VT_I2;
    value.m_value.iVal = number;
    return value;
}

Value Value::Long(LONG number) {
    Value value;
    value.m_value.vt = VT_I4;
    value.m_value.lVal = number;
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

Value Value::Text(std::u16string_view text) {
    Value value;
    value.m_text = std::make_shared<std::u16string>(text);
    value.m_length = text.size();
    return value;
}

Value Value::Text(std::string_view utf8) {
    return Text(com::Utf16FromUtf8(utf8));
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

Value Value::Date(double days) {
    Value value;
    value.m_value.vt = VT_DATE;
    value.m_value.date = days;
    return value;
}

Value Value::Missing() {
    Value value;
    value.m_value.vt = VT_ERROR;
    value.m_value.scode = DISP_E_PARAMNOTFOUND;
    return value;
}

Value Value::Array(ScriptArray array) {
    Value value;
    value.m_array = std::make_shared<ScriptArray>(std::move(array));
    return value;
}

ScriptArray& Value::MutableArray() {
    if (m_array.use_count() > 1) {
        m_array = std::make_shared<ScriptArray>(*m_array);
    }
    return *m_array;
}

Value* ScriptArray::Element(const std::vector<long>& indices) {
    if (indices.size() != ranks.size()) {
        return nullptr;
    }
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (std::size_t rank = 0; rank < ranks.size(); ++rank) {
        const Bounds& bounds = ranks[rank];
        if (indices[rank] < bounds.lower || indices[rank] > bounds.upper) {
            return nullptr;
        }
        offset += static_cast<std::size_t>(indices[rank] - bounds.lower) * stride;
        stride *= bounds.Count();
    }
    return offset < elements.size() ? &elements[offset] : nullptr;
}

ScriptArray ScriptArray::OfBounds(std::vector<Bounds> bounds) {
    ScriptArray array;
    std::size_t count = bounds.empty() ? 0 : 1;
    for (const Bounds& rank : bounds) {
        count *= rank.Count();
    }
    array.ranks = std::move(bounds);
    array.elements.resize(count);
    return array;
}

Value Value::AdoptObject(IDispatch* object) {
    Value value;
    value.m_value.vt = VT_DISPATCH;
    value.m_value.pdispVal = object;
    return value;
}

Value Value::Adopt(VARIANT& variant) {
    if (variant.vt == VT_BSTR) {
        Value text;
        try {
            text = Text(std::u16string_view(variant.bstrVal, SysStringLen(variant.bstrVal)));
        } catch (...) {
            VariantClear(&variant);
            throw;
        }
        VariantClear(&variant);
        return text;
    }
    Value value;
    value.m_value = variant;
    VariantInit(&variant);
    return value;
}

namespace {

std::atomic<std::size_t>& MaxTextLength() {
    static std::atomic<std::size_t> length{std::numeric_limits<UINT>::max() / 2};
    return length;
}

}  // namespace

void Value::SetMaxTextLength(std::size_t length) {
    MaxTextLength().store(length);
}

void Value::CheckTextLength(std::size_t length) {
    if (length > MaxTextLength().load()) {
        throw std::bad_alloc();
    }
}

namespace {

std::atomic<std::size_t>& MaxElements() {
    static std::atomic<std::size_t> count{std::size_t{1} << 28};
    return count;
}

}  // namespace

void Value::SetMaxArrayElements(std::size_t count) {
    MaxElements().store(count);
}

std::size_t Value::MaxArrayElements() {
    return MaxElements().load();
}

Value Value::Concatenate(Value left, std::u16string_view right) {
    if (right.size() > MaxTextLength().load() - std::min(left.m_length, MaxTextLength().load())) {
        throw std::bad_alloc();
    }
    if (left.m_text == nullptr) {
        left = Text(std::u16string_view());
    }
    std::u16string& buffer = *left.m_text;
    if (buffer.size() != left.m_length) {
        // Another value has grown this buffer past our text: start a buffer of our own.
        auto own = std::make_shared<std::u16string>();
        own->reserve(left.m_length + right.size());
        own->append(buffer, 0, left.m_length);
        left.m_text = std::move(own);
    }
    const std::less<const char16_t*> before;
    const char16_t* start = left.m_text->data();
    if (!before(right.data(), start) && before(right.data(), start + left.m_text->size())) {
        // `right` is a view of the same buffer, which the append may move.
        const std::u16string copy(right);
        left.m_text->append(copy);
    } else {
        left.m_text->append(right);
    }
    left.m_length = left.m_text->size();
    return left;
}

VARIANT Value::ToVariant() const {
    VARIANT variant;
    VariantInit(&variant);
    if (m_text != nullptr) {
        if (m_length > std::numeric_limits<UINT>::max() / 2) {
            throw std::bad_alloc();
        }
        variant.bstrVal = SysAllocStringLen(m_text->data(), static_cast<UINT>(m_length));
        if (variant.bstrVal == nullptr) {
            throw std::bad_alloc();
        }
        variant.vt = VT_BSTR;
        return variant;
    }
    if (m_array != nullptr) {
        throw std::bad_alloc();  // not reached: the interpreter refuses arrays for objects
    }
    if (FAILED(VariantCopy(&variant, &m_value))) {
        throw std::bad_alloc();
    }
    return variant;
}

bool Value::IsNumeric() const {
    switch (Type()) {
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

}  // namespace tavrel::script
