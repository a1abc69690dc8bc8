// A script value: one of VBScript's subtypes. Text is held natively as UTF-16 (the objects' own
// form); every other subtype in a VARIANT that owns what it holds (an object reference).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com_platform.h"

namespace tavrel::script {

struct ScriptArray;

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
    static Value Date(double days);
    // An argument left out: VT_ERROR with DISP_E_PARAMNOTFOUND, as objects take it.
    static Value Missing();
    static Value Array(ScriptArray array);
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
    // Throws std::bad_alloc ("Out of memory" to the script) for a text longer than that.
    static void CheckTextLength(std::size_t length);
    // The most elements an array may have (Dim, ReDim, Split, Array); more is "Out of memory".
    static void SetMaxArrayElements(std::size_t count);
    static std::size_t MaxArrayElements();

    VARTYPE Type() const {
        return m_text != nullptr    ? VARTYPE{VT_BSTR}
               : m_array != nullptr ? VARTYPE{VT_ARRAY | VT_VARIANT}
                                    : m_value.vt;
    }
    bool IsArray() const { return m_array != nullptr; }
    bool IsMissing() const {
        return m_value.vt == VT_ERROR && m_value.scode == DISP_E_PARAMNOTFOUND;
    }
    // An array's elements; arrays are values, so the one the value holds is copied first when
    // another value shares it.
    const ScriptArray& ArrayView() const { return *m_array; }
    ScriptArray& MutableArray();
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
    std::shared_ptr<ScriptArray> m_array;    // an array, shared until one of its holders changes it
};

// An array of any rank: the bounds of each rank, its elements with the first index running
// fastest.
struct ScriptArray {
    struct Bounds {
        long lower = 0;
        long upper = -1;
        std::size_t Count() const {
            return upper < lower ? 0 : static_cast<std::size_t>(upper - lower + 1);
        }
    };
    std::vector<Bounds> ranks;
    std::vector<Value> elements;
    bool fixed = false;  // Dim a(3): ReDim and Erase cannot free it

    // The element at `indices`, or null where one lies outside its rank.
    Value* Element(const std::vector<long>& indices);
    // Elements for ranks of these bounds, each Empty.
    static ScriptArray OfBounds(std::vector<Bounds> bounds);
};

// The UTF-8 text of a BSTR.
std::string Utf8(BSTR text);

}  // namespace tavrel::script
