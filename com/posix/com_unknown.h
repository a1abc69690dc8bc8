/* IUnknown, IClassFactory and IDispatch with the platform's vtable order, and the VARIANT and
   DISPPARAMS records of late binding. C++ declares the interfaces as abstract classes, C as
   structs of function pointers; both give the same layout. */
#pragma once

#include "com_base.h"

/* Declared ahead of their definitions because VARIANT holds interface pointers, and so that C can
   use the names without "struct". */
typedef struct IUnknown IUnknown;
typedef struct IClassFactory IClassFactory;
typedef struct IDispatch IDispatch;
typedef struct ITypeInfo ITypeInfo;

/* VARIANT types. */
enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_USERDEFINED = 29,
    /* Modifiers or-ed onto a base type. VT_BYREF | VT_I4 is 0x4003, and masking that with
       VT_TYPEMASK gives back 3. */
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF
};

/* A fixed-point amount scaled by 10,000: 1.5 is held as 15000. */
typedef union tagCY {
    LONGLONG int64;
} CY;

/* The typedef precedes the definition because the record contains a pointer to its own type,
   pvarVal. */
typedef struct tagVARIANT VARIANT;
typedef VARIANT VARIANTARG;
struct tagVARIANT {
    /* Says which union member is valid. Reading another one reinterprets the same bytes, so vt and
       the value must change together. */
    VARTYPE vt;
    /* With vt, the three reserved words fill 8 bytes, so the union starts at offset 8. */
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        /* True is VARIANT_TRUE, which is -1 and not 1; storing a C++ true unconverted gives a
           value that comparisons with VARIANT_TRUE miss. */
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        /* From here to byref the members are pointers to the caller's variables, used when vt
           includes VT_BYREF. */
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        PVOID byref;
        /* Sized as the platform's record member, so the VARIANT has the platform's size. */
        struct {
            PVOID pvRecord;
            PVOID pRecInfo;
        } brecVal;
    };
};

typedef struct tagDISPPARAMS {
    /* Arguments stand in reverse order: for f(1, 2), rgvarg[0] holds 2 and rgvarg[1] holds 1.
       Named arguments come before the positional ones. */
    VARIANTARG* rgvarg;
    /* Has cNamedArgs entries, matching the first entries of rgvarg. A property put passes one,
       DISPID_PROPERTYPUT, for the new value. */
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

/* Filled by IDispatch::Invoke when it returns DISP_E_EXCEPTION. The three BSTRs then belong to the
   caller, who frees them. */
typedef struct tagEXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    /* When this is not null, the caller invokes it before reading the strings, which may not have
       been filled until then. */
    HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(struct tagEXCEPINFO*);
    SCODE scode;
} EXCEPINFO;

/* Bits, so a caller that cannot tell a method from a property read passes 0x1 | 0x2. */
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

#define DISPID_UNKNOWN ((DISPID)-1)
/* The default member, used when an object is called or read without naming a member. */
#define DISPID_VALUE ((DISPID)0)
#define DISPID_PROPERTYPUT ((DISPID)-3)

/* Flags of VariantChangeType. */
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02

TAVREL_EXTERN_C_BEGIN
extern const IID GUID_NULL;
extern const IID IID_NULL;
extern const IID IID_IUnknown;
extern const IID IID_IClassFactory;
extern const IID IID_IDispatch;

/* Needed before a VARIANT is first passed to VariantClear or used as a destination, because an
   uninitialised vt could make random bytes look like an owned pointer. */
void VariantInit(VARIANTARG* variant);
/* Frees what the VARIANT owns (a BSTR, an interface reference) and leaves it VT_EMPTY. */
HRESULT VariantClear(VARIANTARG* variant);
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
/* Converts to `vt`; numbers become text as the platform writes them (15 significant digits for
   doubles, 7 for floats, "E+nn" exponents), booleans "-1" and "0" (or "True" and "False" with
   VARIANT_ALPHABOOL). dest may be src. */
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);

/* The entry points of an in-process server module, visible outside it. */
#define TAVREL_ENTRY_POINT __attribute__((visibility("default")))
/* S_OK permits unloading; S_FALSE means that objects or locks still need the module. */
TAVREL_ENTRY_POINT HRESULT DllCanUnloadNow(void);
TAVREL_ENTRY_POINT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
TAVREL_ENTRY_POINT HRESULT DllRegisterServer(void);
TAVREL_ENTRY_POINT HRESULT DllUnregisterServer(void);
TAVREL_EXTERN_C_END

#if defined(__cplusplus) && !defined(CINTERFACE)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

struct IUnknown {
    /* The methods of IUnknown take slots 0 to 2 of every interface. There is no virtual destructor
       because it would add slots; objects end through Release. A pointer returned here already
       carries a reference for the caller. */
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};

struct IClassFactory : public IUnknown {
    /* pUnkOuter is null unless the new object is to be aggregated; a class that does not support
       this answers CLASS_E_NOAGGREGATION. */
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                                     void** ppvObject) = 0;
    /* Each call with TRUE needs a matching one with FALSE, or the module stays locked in memory. */
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};

struct IDispatch : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    /* riid is reserved and must be IID_NULL, as in Invoke. rgDispId receives cNames identifiers. */
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                                    LCID lcid, DISPID* rgDispId) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid,
                                             WORD wFlags, DISPPARAMS* pDispParams,
                                             VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                             UINT* puArgErr) = 0;
};

#pragma GCC diagnostic pop

#else

/* The order of the pointers must equal that of the C++ declarations above. C++ passes the object
   implicitly, here it is the explicit first argument; REFIID is a pointer in C and a reference in
   C++, which are passed alike. */
typedef struct IUnknownVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IUnknown* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IUnknown* This);
    ULONG(STDMETHODCALLTYPE* Release)(IUnknown* This);
} IUnknownVtbl;
struct IUnknown {
    /* Must stay the first field: C++ objects of these interfaces keep their vtable pointer at the
       same place. */
    const IUnknownVtbl* lpVtbl;
};

typedef struct IClassFactoryVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IClassFactory* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IClassFactory* This);
    ULONG(STDMETHODCALLTYPE* Release)(IClassFactory* This);
    HRESULT(STDMETHODCALLTYPE* CreateInstance)
    (IClassFactory* This, IUnknown* pUnkOuter, REFIID riid, void** ppvObject);
    HRESULT(STDMETHODCALLTYPE* LockServer)(IClassFactory* This, BOOL fLock);
} IClassFactoryVtbl;
struct IClassFactory {
    const IClassFactoryVtbl* lpVtbl;
};

/* C has no inheritance, so the three IUnknown slots are repeated before the four of IDispatch,
   which puts Invoke in slot 6. */
typedef struct IDispatchVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IDispatch* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IDispatch* This);
    ULONG(STDMETHODCALLTYPE* Release)(IDispatch* This);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoCount)(IDispatch* This, UINT* pctinfo);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)
    (IDispatch* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)
    (IDispatch* This, REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId);
    HRESULT(STDMETHODCALLTYPE* Invoke)
    (IDispatch* This, DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
} IDispatchVtbl;
struct IDispatch {
    const IDispatchVtbl* lpVtbl;
};

#endif
