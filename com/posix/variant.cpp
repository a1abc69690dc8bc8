// VARIANT services: initialise, clear, copy and change type. The text of a number is written as
// the platform writes it: integers in decimal, doubles with 15 and floats with 7 significant
// digits in the shortest of fixed and exponent form ("1E+15", "2.5E-07"), never "-0".
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "com_platform.h"

namespace {

BSTR BstrFromAscii(const std::string& text) {
    std::u16string wide(text.begin(), text.end());
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string RealText(double value, int digits) {
    if (value == 0.0) {
        return "0";  // also for -0
    }
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == 'e') {
            c = 'E';
        }
    }
    return text;
}

std::string CurrencyText(LONGLONG scaled) {
    // Four decimal places, trailing zeros dropped.
    const bool negative = scaled < 0;
    const auto magnitude =
        negative ? static_cast<ULONGLONG>(-(scaled + 1)) + 1 : static_cast<ULONGLONG>(scaled);
    std::string text = std::to_string(magnitude / 10000);
    std::string fraction = std::to_string(magnitude % 10000);
    fraction.insert(0, 4 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    if (!fraction.empty()) {
        text += "." + fraction;
    }
    return negative ? "-" + text : text;
}

// The text of a value that is not a string, or DISP_E_TYPEMISMATCH / DISP_E_BADVARTYPE.
HRESULT TextOf(const VARIANT& v, USHORT flags, std::string& text) {
    switch (v.vt) {
        case VT_EMPTY:
            text.clear();
            return S_OK;
        case VT_I1:
            text = std::to_string(v.cVal);
            return S_OK;
        case VT_UI1:
            text = std::to_string(v.bVal);
            return S_OK;
        case VT_I2:
            text = std::to_string(v.iVal);
            return S_OK;
        case VT_UI2:
            text = std::to_string(v.uiVal);
            return S_OK;
        case VT_I4:
            text = std::to_string(v.lVal);
            return S_OK;
        case VT_UI4:
            text = std::to_string(v.ulVal);
            return S_OK;
        case VT_INT:
            text = std::to_string(v.intVal);
            return S_OK;
        case VT_UINT:
            text = std::to_string(v.uintVal);
            return S_OK;
        case VT_I8:
            text = std::to_string(v.llVal);
            return S_OK;
        case VT_UI8:
            text = std::to_string(v.ullVal);
            return S_OK;
        case VT_R4:
            text = RealText(v.fltVal, 7);
            return S_OK;
        case VT_R8:
            text = RealText(v.dblVal, 15);
            return S_OK;
        case VT_CY:
            text = CurrencyText(v.cyVal.int64);
            return S_OK;
        case VT_BOOL:
            if ((flags & VARIANT_ALPHABOOL) != 0) {
                text = v.boolVal != VARIANT_FALSE ? "True" : "False";
            } else {
                text = v.boolVal != VARIANT_FALSE ? "-1" : "0";
            }
            return S_OK;
        case VT_DISPATCH:
            return DISP_E_BADVARTYPE;
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

bool IsKnownType(VARTYPE vt) {
    switch (vt & ~VT_BYREF) {
        case VT_EMPTY:
        case VT_NULL:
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
        case VT_DATE:
        case VT_BOOL:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_UNKNOWN:
        case VT_ERROR:
        case VT_VARIANT:
            return true;
        default:
            return false;
    }
}

// The value a by-reference VARIANT points at, as a by-value VARIANT (not owning).
HRESULT Dereference(const VARIANT& src, VARIANT& value) {
    VariantInit(&value);
    if ((src.vt & VT_BYREF) == 0) {
        value = src;
        return S_OK;
    }
    if (src.byref == nullptr) {
        return E_INVALIDARG;
    }
    const auto vt = static_cast<VARTYPE>(src.vt & ~VT_BYREF);
    value.vt = vt;
    switch (vt) {
        case VT_VARIANT:
            return Dereference(*src.pvarVal, value);
        case VT_I1:
        case VT_UI1:
            value.bVal = *src.pbVal;
            return S_OK;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            value.iVal = *src.piVal;
            return S_OK;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR:
            value.lVal = *src.plVal;
            return S_OK;
        case VT_I8:
        case VT_UI8:
        case VT_CY:
            value.llVal = *src.pllVal;
            return S_OK;
        case VT_R4:
            value.fltVal = *src.pfltVal;
            return S_OK;
        case VT_R8:
        case VT_DATE:
            value.dblVal = *src.pdblVal;
            return S_OK;
        case VT_BSTR:
            value.bstrVal = *src.pbstrVal;
            return S_OK;
        case VT_DISPATCH:
            value.pdispVal = *src.ppdispVal;
            return S_OK;
        case VT_UNKNOWN:
            value.punkVal = *src.ppunkVal;
            return S_OK;
        default:
            return DISP_E_BADVARTYPE;
    }
}

}  // namespace

extern "C" {

void VariantInit(VARIANTARG* variant) {
    variant->vt = VT_EMPTY;
    variant->wReserved1 = variant->wReserved2 = variant->wReserved3 = 0;
    variant->brecVal.pvRecord = nullptr;
    variant->brecVal.pRecInfo = nullptr;
}

HRESULT VariantClear(VARIANTARG* variant) {
    if (variant == nullptr) {
        return E_INVALIDARG;
    }
    if (!IsKnownType(variant->vt)) {
        return DISP_E_BADVARTYPE;
    }
    switch (variant->vt) {
        case VT_BSTR:
            SysFreeString(variant->bstrVal);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (variant->punkVal != nullptr) {
                variant->punkVal->Release();
            }
            break;
        default:
            break;
    }
    VariantInit(variant);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (dest == nullptr || src == nullptr) {
        return E_INVALIDARG;
    }
    if (!IsKnownType(src->vt)) {
        return DISP_E_BADVARTYPE;
    }
    VARIANT copy = *src;
    if (src->vt == VT_BSTR && src->bstrVal != nullptr) {
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (copy.bstrVal == nullptr) {
            return E_OUTOFMEMORY;
        }
    } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal != nullptr) {
        src->punkVal->AddRef();
    }
    if (dest != src) {
        const HRESULT hr = VariantClear(dest);
        if (FAILED(hr)) {
            VariantClear(&copy);
            return hr;
        }
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
    if (dest == nullptr || src == nullptr) {
        return E_INVALIDARG;
    }
    if (!IsKnownType(src->vt)) {
        return DISP_E_BADVARTYPE;
    }
    VARIANT value;
    HRESULT hr = Dereference(*src, value);
    if (FAILED(hr)) {
        return hr;
    }
    VARIANT result;
    VariantInit(&result);
    if (vt == value.vt) {
        hr = VariantCopy(&result, &value);
    } else if (vt == VT_BSTR) {
        std::string text;
        hr = TextOf(value, flags, text);
        if (SUCCEEDED(hr)) {
            result.vt = VT_BSTR;
            result.bstrVal = BstrFromAscii(text);
            hr = result.bstrVal == nullptr ? E_OUTOFMEMORY : S_OK;
        }
    } else {
        hr = DISP_E_TYPEMISMATCH;  // only conversions to text are needed here
    }
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    if (dest == src) {
        VariantClear(dest);
    } else {
        hr = VariantClear(dest);
        if (FAILED(hr)) {
            VariantClear(&result);
            return hr;
        }
    }
    *dest = result;
    return S_OK;
}
}
