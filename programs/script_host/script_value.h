// A script value: one of VBScript's subtypes. Text is held natively as UTF-16 (the objects' own
// form); every other subtype in a VARIANT that owns what it holds (an object reference).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "com_platform.h"

namespace tavrel::script {

class Value {
  public:
    Value() { VariantInit(&m_value); }
    ~Value() { VariantClear(&m_value); }
    Value(const Value& other);
    Value& operator=(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(Value&& other) noexcept;

    // The smallest of Integer, Long and Double that holds the number, as VBScript types literals.
    static Value Whole(long long number);
    static Value Integer(SHORT number);
    static Value Long(LONG number);
    static Value Double(double number);
    static Value Boolean(bool value);
    static Value Text(std::u16string_view text);
    static Value Text(std::string_view utf8);
    static Value Text(const char* utf8) { return Text(std::string_view(utf8)); }
    static Value Null();
    static Value Nothing();
    // Takes over one reference of `object`.
    static Value AdoptObject(IDispatch* object);
    // Takes over what `variant` owns and leaves it empty; a BSTR becomes native text.
    static Value Adopt(VARIANT& variant);
    // `left` (text) followed by `right`. A text is a view of the start of a buffer that only ever
    // grows at its end: when `left` reaches the end of its buffer, `right` is appended there and
    // the result shares the buffer, so that `s = s & t` costs the length of t, not of s.
    static Value Concatenate(Value left, std::u16string_view right);
    // The longest text Concatenate makes; a longer one fails as when memory runs out ("Out of
    // memory" to the script). By default what a BSTR holds; a host that runs scripts it does not
    // trust sets less.
    static void SetMaxTextLength(std::size_t length);

    VARTYPE Type() const { return m_text != nullptr ? VARTYPE{VT_BSTR} : m_value.vt; }
    bool IsObject() const { return m_value.vt == VT_DISPATCH || m_value.vt == VT_UNKNOWN; }
    bool IsNothing() const { return IsObject() && m_value.punkVal == nullptr; }
    bool IsText() const { return m_text != nullptr; }
    bool IsNumeric() const;  // integers, doubles, booleans, Empty
    IDispatch* Object() const { return m_value.vt == VT_DISPATCH ? m_value.pdispVal : nullptr; }
    // The text of a String; empty for other subtypes.
    std::u16string_view TextView() const {
        return m_text != nullptr ? std::u16string_view(m_text->data(), m_length)
                                 : std::u16string_view();
    }
    // What a value other than a String holds (for a String: VT_EMPTY).
    const VARIANT& Variant() const { return m_value; }
    // A VARIANT that owns a copy of the value (a BSTR for text), as objects take it. Throws
    // std::bad_alloc.
    VARIANT ToVariant() const;

  private:
    VARIANT m_value;                         // never a BSTR
    std::shared_ptr<std::u16string> m_text;  // a String: the buffer its text starts
    std::size_t m_length = 0;                // a String: how much of the buffer is its text
};

// The UTF-8 text of a BSTR.
std::string Utf8(BSTR text);

}  // namespace tavrel::script
