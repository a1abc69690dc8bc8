#include "script_conversions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "script_dates.h"
#include "script_names.h"
#include "text_conversion.h"

namespace tavrel::script {
namespace {

using Kind = Number::Kind;

constexpr long long kLongMin = std::numeric_limits<std::int32_t>::min();
constexpr long long kLongMax = std::numeric_limits<std::int32_t>::max();

// Text as a Double: decimal notation with optional blanks around it, as the platform reads it.
bool NumberFromText(std::u16string_view text, Number& number) {
    const std::size_t start = text.find_first_not_of(u" \t");
    if (start == std::u16string_view::npos) {
        return false;
    }
    const std::size_t end = text.find_last_not_of(u" \t");
    // &H and &O as literals write them.
    if (end > start + 1 && text[start] == u'&') {
        const char16_t radixLetter = text[start + 1];
        const int radix = (radixLetter == u'H' || radixLetter == u'h')   ? 16
                          : (radixLetter == u'O' || radixLetter == u'o') ? 8
                                                                         : 0;
        if (radix == 0) {
            return false;
        }
        unsigned long long digits = 0;
        std::size_t count = 0;
        for (const char16_t c : text.substr(start + 2, end - start - 1)) {
            const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : 99;
            if (digit >= radix || ++count > 11) {
                return false;
            }
            digits = digits * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
        }
        if (count == 0 || digits > 0xFFFFFFFFULL) {
            return false;
        }
        number = digits <= 0xFFFF ? Number::Whole(Kind::Integer, static_cast<std::int16_t>(digits))
                                  : Number::Whole(Kind::Long, static_cast<std::int32_t>(digits));
        return true;
    }
    std::string ascii;
    for (const char16_t c : text.substr(start, end - start + 1)) {
        // Decimal notation only (strtod would also take hexadecimal, "inf" and "nan").
        if (std::u16string_view(u"0123456789+-.eE").find(c) == std::u16string_view::npos) {
            return false;
        }
        ascii += static_cast<char>(c);
    }
    char* stop = nullptr;
    const double value = std::strtod(ascii.c_str(), &stop);
    if (stop == ascii.c_str() || *stop != '\0' || !std::isfinite(value)) {
        return false;
    }
    number = Number::Real(value);
    return true;
}

// The ASCII text of a value that is neither text nor an object.
bool PlainText(const Value& value, bool alphaBool, std::string& text) {
    if (value.Type() == VT_NULL) {
        text = "Null";
        return true;
    }
    if (value.IsObject() || value.IsArray() || value.Type() == VT_ERROR) {
        return false;
    }
    if (value.Type() == VT_DATE) {
        text = DateText(value.Variant().date);
        return true;
    }
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, &value.Variant(), alphaBool ? VARIANT_ALPHABOOL : 0,
                                 VT_BSTR))) {
        return false;
    }
    text = Utf8(converted.bstrVal);
    VariantClear(&converted);
    return true;
}

}  // namespace

Number Number::Whole(Kind kind, long long value) {
    Number number;
    number.kind = kind;
    number.whole = value;
    return number;
}

Number Number::Real(double value) {
    Number number;
    number.kind = Kind::Double;
    number.real = value;
    return number;
}

Number Fit(Kind rank, long long value) {
    if (rank == Kind::Integer && value >= std::numeric_limits<std::int16_t>::min() &&
        value <= std::numeric_limits<std::int16_t>::max()) {
        return Number::Whole(Kind::Integer, value);
    }
    if (value >= kLongMin && value <= kLongMax) {
        return Number::Whole(Kind::Long, value);
    }
    return Number::Real(static_cast<double>(value));
}

bool ToNumber(const Value& value, Number& number) {
    const VARIANT& v = value.Variant();
    switch (value.Type()) {
        case VT_EMPTY:
            number = Number::Whole(Kind::Integer, 0);
            return true;
        case VT_BOOL:
            number = Number::Whole(Kind::Integer, v.boolVal != VARIANT_FALSE ? -1 : 0);
            return true;
        case VT_I1:
            number = Number::Whole(Kind::Integer, v.cVal);
            return true;
        case VT_UI1:
            number = Number::Whole(Kind::Integer, v.bVal);
            return true;
        case VT_I2:
            number = Number::Whole(Kind::Integer, v.iVal);
            return true;
        case VT_UI2:
            number = Number::Whole(Kind::Long, v.uiVal);
            return true;
        case VT_I4:
            number = Number::Whole(Kind::Long, v.lVal);
            return true;
        case VT_INT:
            number = Number::Whole(Kind::Long, v.intVal);
            return true;
        case VT_UI4:
            number = Fit(Kind::Long, static_cast<long long>(v.ulVal));
            return true;
        case VT_UINT:
            number = Fit(Kind::Long, static_cast<long long>(v.uintVal));
            return true;
        case VT_I8:
            number = v.llVal >= kLongMin && v.llVal <= kLongMax
                         ? Number::Whole(Kind::Long, v.llVal)
                         : Number::Real(static_cast<double>(v.llVal));
            return true;
        case VT_UI8:
            number = v.ullVal <= static_cast<ULONGLONG>(kLongMax)
                         ? Number::Whole(Kind::Long, static_cast<long long>(v.ullVal))
                         : Number::Real(static_cast<double>(v.ullVal));
            return true;
        case VT_R4:
            number = Number::Real(v.fltVal);
            return true;
        case VT_R8:
        case VT_DATE:
            number = Number::Real(v.dblVal);
            return true;
        case VT_CY:
            number = Number::Real(static_cast<double>(v.cyVal.int64) / 10000.0);
            return true;
        case VT_BSTR:
            return NumberFromText(value.TextView(), number);
        default:
            return false;
    }
}

Number ToWhole(const Number& number) {
    if (number.kind != Kind::Double) {
        return number;
    }
    const double rounded = std::nearbyint(number.real);  // half to even in the default mode
    if (!(rounded >= static_cast<double>(kLongMin) && rounded <= static_cast<double>(kLongMax))) {
        throw ValueError{6};
    }
    return Number::Whole(Kind::Long, static_cast<long long>(rounded));
}

Value ValueOf(const Number& number) {
    switch (number.kind) {
        case Kind::Integer:
            return Value::Integer(static_cast<SHORT>(number.whole));
        case Kind::Long:
            return Value::Long(static_cast<LONG>(number.whole));
        case Kind::Double:
            break;
    }
    return Value::Double(number.real);
}

bool ToWholeNumber(const Value& value, long long& whole) {
    Number number;
    if (!ToNumber(value, number)) {
        return false;
    }
    whole = ToWhole(number).whole;
    return true;
}

bool ToTruth(const Value& value, bool& truth) {
    if (value.Type() == VT_NULL) {
        truth = false;
        return true;
    }
    if (value.IsText()) {
        const std::string lower = Lower(com::Utf8FromUtf16(value.TextView()));
        if (lower == "true" || lower == "false") {
            truth = lower == "true";
            return true;
        }
    }
    Number number;
    if (!ToNumber(value, number)) {
        return false;
    }
    truth = number.AsDouble() != 0;
    return true;
}

bool TextOf(const Value& value, bool alphaBool, std::string& text) {
    if (value.IsText()) {
        text = com::Utf8FromUtf16(value.TextView());
        return true;
    }
    return PlainText(value, alphaBool, text);
}

bool TextOf(const Value& value, bool alphaBool, std::u16string& text) {
    if (value.IsText()) {
        text = value.TextView();
        return true;
    }
    std::string plain;
    if (!PlainText(value, alphaBool, plain)) {
        return false;
    }
    text.assign(plain.begin(), plain.end());
    return true;
}

}  // namespace tavrel::script
