// Type information: ITypeInfo, ITypeInfo2 and ITypeLib with the platform's vtable order and
// records, and the functions that find and register a type library. C++ only; C clients see the
// interfaces as opaque.
#pragma once

#include "com_unknown.h"

// The interfaces below name each other in their signatures, so these names must exist first.
// ITypeComp stays incomplete in this header: only pointers to it can be passed on.
typedef struct ITypeLib ITypeLib;
typedef struct ITypeInfo2 ITypeInfo2;
typedef struct ITypeComp ITypeComp;

// The numbers are part of the binary contract, so new entries must not shift old ones. Counting
// from 0, TKIND_INTERFACE is 3, TKIND_DISPATCH 4 and TKIND_COCLASS 5; TKIND_MAX is 8, the number
// of kinds and not a kind itself.
typedef enum tagTYPEKIND {
    TKIND_ENUM = 0,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION,
    TKIND_MAX
} TYPEKIND;

typedef enum tagSYSKIND { SYS_WIN16 = 0, SYS_WIN32, SYS_MAC, SYS_WIN64 } SYSKIND;

// Methods reached through a COM vtable are described as FUNC_PUREVIRTUAL, those reachable only
// through IDispatch::Invoke as FUNC_DISPATCH.
typedef enum tagFUNCKIND {
    FUNC_VIRTUAL = 0,
    FUNC_PUREVIRTUAL,
    FUNC_NONVIRTUAL,
    FUNC_STATIC,
    FUNC_DISPATCH
} FUNCKIND;

// Single bits with the same values as the DISPATCH_ flags in com_unknown.h, so the wFlags of an
// Invoke call can be tested directly against a function's invkind. A call with 0x1 | 0x2 = 3
// matches a method or a property getter.
typedef enum tagINVOKEKIND {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8
} INVOKEKIND;

typedef enum tagCALLCONV {
    CC_FASTCALL = 0,
    CC_CDECL = 1,
    CC_MSCPASCAL = 2,
    // Shares the value 2 with CC_MSCPASCAL, so a switch cannot have a case for both.
    CC_PASCAL = 2,
    CC_MACPASCAL = 3,
    CC_STDCALL = 4,
    CC_FPFASTCALL = 5,
    CC_SYSCALL = 6,
    CC_MPWCDECL = 7,
    CC_MPWPASCAL = 8,
    CC_MAX = 9
} CALLCONV;

// Bits that are or-ed together into TYPEATTR::wTypeFlags, a 16-bit field. A dual,
// automation-compatible, dispatchable interface has 0x40 | 0x100 | 0x1000 = 0x1140.
enum {
    TYPEFLAG_FAPPOBJECT = 0x1,
    TYPEFLAG_FCANCREATE = 0x2,
    TYPEFLAG_FLICENSED = 0x4,
    TYPEFLAG_FPREDECLID = 0x8,
    TYPEFLAG_FHIDDEN = 0x10,
    TYPEFLAG_FCONTROL = 0x20,
    TYPEFLAG_FDUAL = 0x40,
    TYPEFLAG_FNONEXTENSIBLE = 0x80,
    TYPEFLAG_FOLEAUTOMATION = 0x100,
    TYPEFLAG_FRESTRICTED = 0x200,
    TYPEFLAG_FAGGREGATABLE = 0x400,
    TYPEFLAG_FREPLACEABLE = 0x800,
    TYPEFLAG_FDISPATCHABLE = 0x1000
};

// Reported by GetImplTypeFlags for the interface that a coclass offers as its default.
#define IMPLTYPEFLAG_FDEFAULT 0x1
// Parameter flags combine as bits: an [out, retval] parameter carries 0x2 | 0x8 = 0xA.
#define PARAMFLAG_NONE 0x0
#define PARAMFLAG_FIN 0x1
#define PARAMFLAG_FOUT 0x2
#define PARAMFLAG_FRETVAL 0x8
#define PARAMFLAG_FOPT 0x10
#define IDLFLAG_NONE 0
// Equals -1. Passed as the memid to GetDocumentation, it asks about the type itself instead of one
// of its members.
#define MEMBERID_NIL DISPID_UNKNOWN

// A type is described as a chain, and vt says which union member is valid: lptdesc for VT_PTR,
// hreftype for VT_USERDEFINED, neither for a simple type. LONG* is a TYPEDESC with vt VT_PTR (26)
// whose lptdesc leads to one with vt VT_I4 (3).
typedef struct tagTYPEDESC {
    union {
        struct tagTYPEDESC* lptdesc;
        HREFTYPE hreftype;
    };
    VARTYPE vt;
} TYPEDESC;

typedef struct tagIDLDESC {
    ULONG_PTR dwReserved;
    USHORT wIDLFlags;
} IDLDESC;

// Left incomplete, so users of this header can carry the pointer below but not read through it.
typedef struct tagPARAMDESCEX PARAMDESCEX;
typedef struct tagPARAMDESC {
    PARAMDESCEX* pparamdescex;
    USHORT wParamFlags;
} PARAMDESC;

// Both union members start with a pointer-sized field followed by a USHORT, so wIDLFlags and
// wParamFlags occupy the same bytes and the in, out and retval bits can be read through either.
typedef struct tagELEMDESC {
    TYPEDESC tdesc;
    union {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
} ELEMDESC;

// Describes one method. lprgelemdescParam is an array of cParams entries in declaration order,
// while elemdescFunc holds the return type. The record comes from GetFuncDesc and goes back
// through ReleaseFuncDesc.
typedef struct tagFUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    // A byte offset into the vtable, not a slot number: with 8-byte pointers the first method
    // after the seven of IDispatch lies at 7 * 8 = 56.
    SHORT oVft;
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
} FUNCDESC;

// The counts here bound the indexes of the ITypeInfo calls: cFuncs for GetFuncDesc, cVars for
// GetVarDesc, cImplTypes for GetRefTypeOfImplType. Valid indexes run from 0 to the count minus 1.
typedef struct tagTYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    // Size of the vtable in bytes, so it depends on the pointer width just as oVft does.
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    // Meaningful only when typekind is TKIND_ALIAS; it then describes the type the alias stands
    // for.
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
} TYPEATTR;

// The guid, version, lcid and syskind together are what UnRegisterTypeLib needs to name one
// registered library.
typedef struct tagTLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
} TLIBATTR;

typedef struct tagVARDESC VARDESC;

typedef struct tagCUSTDATAITEM {
    GUID guid;
    // Held by value, so VARIANTARG must be a complete type here; com_unknown.h provides it.
    VARIANTARG varValue;
} CUSTDATAITEM;

typedef struct tagCUSTDATA {
    DWORD cCustData;
    CUSTDATAITEM* prgCustData;
} CUSTDATA;

TAVREL_EXTERN_C_BEGIN
extern const IID IID_ITypeInfo;
extern const IID IID_ITypeInfo2;
extern const IID IID_ITypeLib;
TAVREL_EXTERN_C_END

#if defined(__cplusplus) && !defined(CINTERFACE)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

struct ITypeInfo : public IUnknown {
    // Slot 3 of the vtable, after the three of IUnknown. Callers reach methods by position, so
    // inserting, removing or reordering a declaration breaks clients that were built earlier. The
    // record must go back to ReleaseTypeAttr on the same object.
    virtual HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVarDesc(UINT index, VARDESC** ppVarDesc) = 0;
    // The member's own name comes first, then those of its parameters. pcNames receives how many
    // of the cMaxNames entries were filled, and the caller frees each of those with SysFreeString.
    virtual HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames,
                                               UINT* pcNames) = 0;
    // The HREFTYPE has meaning only to this type information; GetRefTypeInfo on the same object
    // turns it into an ITypeInfo. Walking to a base interface therefore takes both calls.
    virtual HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* pImplTypeFlags) = 0;
    // rgszNames[0] is the member and any further names are its parameters; pMemId needs room for
    // cNames results.
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames,
                                                    MEMBERID* pMemId) = 0;
    // pvInstance must point at the very interface this type information describes, because the
    // call goes through that object's vtable. An IDispatch implementation can forward its own
    // Invoke here.
    virtual HRESULT STDMETHODCALLTYPE Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags,
                                             DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                             EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* pBstrName,
                                                       BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                                       BSTR* pBstrHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID memid, INVOKEKIND invKind,
                                                  BSTR* pBstrDllName, BSTR* pBstrName,
                                                  WORD* pwOrdinal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID memid, INVOKEKIND invKind,
                                                      PVOID* ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                                     PVOID* ppvObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMops(MEMBERID memid, BSTR* pBstrMops) = 0;
    // pIndex receives the position of this type within the library, the same index that
    // ITypeLib::GetTypeInfo takes. The library comes with a reference the caller must release.
    virtual HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) = 0;
    virtual void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
    virtual void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* pFuncDesc) = 0;
    virtual void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC* pVarDesc) = 0;
};

struct ITypeInfo2 : public ITypeInfo {
    // Slot 22: IUnknown has 3 methods and ITypeInfo adds 19. The first 22 slots match ITypeInfo,
    // so a pointer to this interface serves wherever ITypeInfo is expected.
    virtual HRESULT STDMETHODCALLTYPE GetTypeKind(TYPEKIND* pTypeKind) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeFlags(ULONG* pTypeFlags) = 0;
    // The memid alone is not enough, since the getter and the setter of a property share it;
    // invKind picks one of them.
    virtual HRESULT STDMETHODCALLTYPE GetFuncIndexOfMemId(MEMBERID memid, INVOKEKIND invKind,
                                                          UINT* pFuncIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVarIndexOfMemId(MEMBERID memid, UINT* pVarIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCustData(REFGUID guid, VARIANT* pVarVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFuncCustData(UINT index, REFGUID guid,
                                                      VARIANT* pVarVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetParamCustData(UINT indexFunc, UINT indexParam,
                                                       REFGUID guid, VARIANT* pVarVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVarCustData(UINT index, REFGUID guid,
                                                     VARIANT* pVarVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetImplTypeCustData(UINT index, REFGUID guid,
                                                          VARIANT* pVarVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocumentation2(MEMBERID memid, LCID lcid,
                                                        BSTR* pbstrHelpString,
                                                        DWORD* pdwHelpStringContext,
                                                        BSTR* pbstrHelpStringDll) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAllCustData(CUSTDATA* pCustData) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAllFuncCustData(UINT index, CUSTDATA* pCustData) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAllParamCustData(UINT indexFunc, UINT indexParam,
                                                          CUSTDATA* pCustData) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAllVarCustData(UINT index, CUSTDATA* pCustData) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAllImplTypeCustData(UINT index, CUSTDATA* pCustData) = 0;
};

struct ITypeLib : public IUnknown {
    // Returns the count itself, not an HRESULT, so SUCCEEDED and FAILED must not be applied to it.
    virtual UINT STDMETHODCALLTYPE GetTypeInfoCount() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* pTKind) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** ppTLibAttr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) = 0;
    // The index is signed, unlike the one of GetTypeInfo, because -1 asks for the documentation of
    // the library itself.
    virtual HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* pBstrName,
                                                       BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                                       BSTR* pBstrHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsName(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) = 0;
    // pcFound goes both ways: on entry the capacity of the two arrays, on return the number of
    // matches. Each ITypeInfo returned must be released.
    virtual HRESULT STDMETHODCALLTYPE FindName(LPOLESTR szNameBuf, ULONG lHashVal,
                                               ITypeInfo** ppTInfo, MEMBERID* rgMemId,
                                               USHORT* pcFound) = 0;
    virtual void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR* pTLibAttr) = 0;
};

#pragma GCC diagnostic pop

#endif

// RegisterTypeLib has to run before LoadRegTypeLib can find a library, whereas LoadTypeLib depends
// on the module being loaded. A library returned by either carries a reference that the caller
// releases.
TAVREL_EXTERN_C_BEGIN
/* The registered type library of that identifier, major version and at least that minor
   version, from the registry file (TypeLib\{libid}\major.minor\lcid\linux). */
HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib);
/* The type library carried by the module at that path; the module must be loaded in this
   process (its type library is compiled into it). */
HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
/* Records the library's keys in the registry file, as the platform's function does in the
   registry. */
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
/* Removes what RegisterTypeLib recorded. */
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                          SYSKIND syskind);
TAVREL_EXTERN_C_END
