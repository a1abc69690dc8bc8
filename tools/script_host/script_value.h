// A script value: a VARIANT that owns what it holds (text, an object reference), with the
// conversions the interpreter needs.
#pragma once

#include <string>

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

    // Integer, Long or Double, whichever holds the number (as VBScript types literals).
    static Value Integer(long long number);
    static Value Double(double number);
    static Value Boolean(bool value);
    static Value Text(const std::string& utf8);
    static Value Null();
    static Value Nothing();
    // Takes over one reference of `object`.
    static Value AdoptObject(IDispatch* object);
    // Takes over what `variant` owns and leaves it empty.
    static Value Adopt(VARIANT& variant);

    VARTYPE Type() const { return m_value.vt; }
    bool IsObject() const { return m_value.vt == VT_DISPATCH || m_value.vt == VT_UNKNOWN; }
    bool IsNothing() const { return IsObject() && m_value.punkVal == nullptr; }
    bool IsText() const { return m_value.vt == VT_BSTR; }
    bool IsNumeric() const;  // integers, doubles, booleans, Empty
    IDispatch* Object() const { return m_value.vt == VT_DISPATCH ? m_value.pdispVal : nullptr; }
    VARIANT& Raw() { return m_value; }
    const VARIANT& Raw() const { return m_value; }

  private:
    VARIANT m_value;
};

// Text of a value that is not an object: numbers as the platform writes them, booleans as
// "True"/"False" when `alphaBool` (concatenation, CStr) and "-1"/"0" otherwise (Echo). Empty and
// Null give "" and "Null". Returns false for objects and other types.
bool TextOf(const Value& value, bool alphaBool, std::string& text);

// The UTF-8 text of a BSTR.
std::string Utf8(BSTR text);

}  // namespace tavrel::script
