// The COM types the component uses, for a system without COM: UTF-16 BSTRs with their length
// prefix, HRESULT and its values, with the platform's names and numbers.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using UINT = unsigned int;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

extern "C" {
// A new BSTR holding the text up to its NUL; null for a null text or when memory runs out.
BSTR SysAllocString(LPCOLESTR text);
// A new BSTR of `length` characters copied from `text` (uninitialised when text is null).
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
// The length from the prefix, in characters; 0 for null.
UINT SysStringLen(BSTR text);
}
