/* The base types of COM for a system without COM: integer types of the platform's sizes,
   HRESULT and its values with the platform's numbers, GUIDs, and BSTRs with their length prefix.
   Valid C and C++, so that C clients can use it too. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#define EXTERN_C extern "C"
#define TAVREL_EXTERN_C_BEGIN extern "C" {
#define TAVREL_EXTERN_C_END }
#else
#define EXTERN_C extern
#define TAVREL_EXTERN_C_BEGIN
#define TAVREL_EXTERN_C_END
#endif

/* One calling convention on the systems this runtime serves. */
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define WINAPI
#define STDAPI EXTERN_C HRESULT STDAPICALLTYPE

/* Windows' sizes: LONG and ULONG are 32 bits wide even where long is not. */
typedef int8_t CHAR;
typedef uint8_t BYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint16_t WORD;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int BOOL;
typedef LONG HRESULT;
typedef LONG SCODE;
typedef DWORD LCID;
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef DWORD HREFTYPE;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef double DATE;
typedef void* PVOID;
/* A loaded module: its file and the resources it carries (com/posix/module_instance.h). */
typedef struct TavrelModuleInstance* HINSTANCE;
typedef void* LPVOID;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#ifdef __cplusplus
typedef char16_t OLECHAR;
#else
typedef uint16_t OLECHAR;
#endif
typedef OLECHAR WCHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

#define LOCALE_USER_DEFAULT ((LCID)0x0400)
#define LOCALE_SYSTEM_DEFAULT ((LCID)0x0800)
#define LOCALE_NEUTRAL ((LCID)0)

/* HRESULT values, as the platform numbers them. */
#define TAVREL_HR(value) ((HRESULT)(value))
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define HRESULT_FACILITY(hr) ((((HRESULT)(hr)) >> 16) & 0x1FFF)
#define HRESULT_CODE(hr) (((HRESULT)(hr)) & 0xFFFF)
#define HRESULT_FROM_WIN32(x) \
    ((HRESULT)(x) <= 0 ? (HRESULT)(x) : (HRESULT)((((uint32_t)(x)) & 0x0000FFFFu) | 0x80070000u))

#define S_OK TAVREL_HR(0)
#define S_FALSE TAVREL_HR(1)
#define E_NOTIMPL TAVREL_HR(0x80004001u)
#define E_NOINTERFACE TAVREL_HR(0x80004002u)
#define E_POINTER TAVREL_HR(0x80004003u)
#define E_ABORT TAVREL_HR(0x80004004u)
#define E_FAIL TAVREL_HR(0x80004005u)
#define E_UNEXPECTED TAVREL_HR(0x8000FFFFu)
#define E_ACCESSDENIED TAVREL_HR(0x80070005u)
#define E_HANDLE TAVREL_HR(0x80070006u)
#define E_OUTOFMEMORY TAVREL_HR(0x8007000Eu)
#define E_INVALIDARG TAVREL_HR(0x80070057u)
#define CLASS_E_NOAGGREGATION TAVREL_HR(0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE TAVREL_HR(0x80040111u)
#define REGDB_E_READREGDB TAVREL_HR(0x80040150u)
#define REGDB_E_WRITEREGDB TAVREL_HR(0x80040151u)
#define REGDB_E_KEYMISSING TAVREL_HR(0x80040152u)
#define REGDB_E_CLASSNOTREG TAVREL_HR(0x80040154u)
#define REGDB_E_IIDNOTREG TAVREL_HR(0x80040155u)
#define CO_E_DLLNOTFOUND TAVREL_HR(0x800401F8u)
#define CO_E_ERRORINDLL TAVREL_HR(0x800401F9u)
#define CO_E_CLASSSTRING TAVREL_HR(0x800401F3u)
#define CO_E_NOTINITIALIZED TAVREL_HR(0x800401F0u)
#define SELFREG_E_CLASS TAVREL_HR(0x80040201u)
#define SELFREG_E_TYPELIB TAVREL_HR(0x80040200u)
#define DISP_E_UNKNOWNINTERFACE TAVREL_HR(0x80020001u)
#define DISP_E_MEMBERNOTFOUND TAVREL_HR(0x80020003u)
#define DISP_E_PARAMNOTFOUND TAVREL_HR(0x80020004u)
#define DISP_E_TYPEMISMATCH TAVREL_HR(0x80020005u)
#define DISP_E_UNKNOWNNAME TAVREL_HR(0x80020006u)
#define DISP_E_NONAMEDARGS TAVREL_HR(0x80020007u)
#define DISP_E_BADVARTYPE TAVREL_HR(0x80020008u)
#define DISP_E_EXCEPTION TAVREL_HR(0x80020009u)
#define DISP_E_OVERFLOW TAVREL_HR(0x8002000Au)
#define DISP_E_BADINDEX TAVREL_HR(0x8002000Bu)
#define DISP_E_UNKNOWNLCID TAVREL_HR(0x8002000Cu)
#define DISP_E_ARRAYISLOCKED TAVREL_HR(0x8002000Du)
#define DISP_E_BADPARAMCOUNT TAVREL_HR(0x8002000Eu)
#define DISP_E_PARAMNOTOPTIONAL TAVREL_HR(0x8002000Fu)
#define TYPE_E_ELEMENTNOTFOUND TAVREL_HR(0x8002802Bu)
#define TYPE_E_LIBNOTREGISTERED TAVREL_HR(0x8002801Du)
#define TYPE_E_REGISTRYACCESS TAVREL_HR(0x8002801Cu)
#define TYPE_E_INVALIDSTATE TAVREL_HR(0x80028029u)
#define TYPE_E_CANTLOADLIBRARY TAVREL_HR(0x80029C4Au)
#define TYPE_E_IOERROR TAVREL_HR(0x80028CA2u)
#define REGDB_E_INVALIDVALUE TAVREL_HR(0x80040153u)
#define HRESULT_MOD_NOT_FOUND TAVREL_HR(0x8007007Eu)

/* GUIDs, and the identifiers that are GUIDs. */
typedef struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
#ifdef __cplusplus
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
#else
typedef const GUID* REFGUID;
typedef const IID* REFIID;
typedef const CLSID* REFCLSID;
#endif

TAVREL_EXTERN_C_BEGIN
/* Equal when all 16 bytes are equal. */
BOOL IsEqualGUID(const GUID* a, const GUID* b);
TAVREL_EXTERN_C_END

#ifdef __cplusplus
inline bool operator==(const GUID& a, const GUID& b) {
    return IsEqualGUID(&a, &b) != 0;
}
inline bool InlineIsEqualGUID(const GUID& a, const GUID& b) {
    return a == b;
}
#define IsEqualIID(a, b) ((a) == (b))
#define IsEqualCLSID(a, b) ((a) == (b))
#else
#define IsEqualIID(a, b) IsEqualGUID((a), (b))
#define IsEqualCLSID(a, b) IsEqualGUID((a), (b))
#endif

TAVREL_EXTERN_C_BEGIN
/* A new BSTR holding the text up to its NUL; null for a null text or when memory runs out. */
BSTR SysAllocString(LPCOLESTR text);
/* A new BSTR of `length` characters copied from `text` (zero-filled when text is null). */
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
/* The length from the prefix, in characters; 0 for null. */
UINT SysStringLen(BSTR text);
/* Length of a NUL-terminated UTF-16 text; 0 for null. */
int lstrlenW(LPCOLESTR text);
TAVREL_EXTERN_C_END
