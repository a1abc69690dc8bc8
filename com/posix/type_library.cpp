/*
 * Serves COM type information from description tables and makes late-bound calls to the members
 * they describe. CreateTypeLibrary builds a TypeLibrary, which owns one TypeInformation per
 * described type; both read the tables through references, so the description must outlive them.
 * They share the library's reference count, so holding one type keeps the whole library alive. For
 * a late-bound call, GetIDsOfNames turns names into ids; Invoke then finds the member, orders and
 * converts the arguments and runs the table's invoke entry. Attribute and function descriptions
 * handed out must come back through the matching release method.
 */
#include "type_library.h"

#include <atomic>
#include <memory>
#include <new>
#include <vector>

#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // COM objects are released, not deleted

namespace tavrel::com {
namespace {

// The href under which an interface names its base IDispatch, imported from stdole2.
constexpr HREFTYPE kImportedDispatch = 0xFFFF0000u;

// Folds just the ASCII letters a to z, so names that differ in the case of an accented letter do
// not match.
OLECHAR Folded(OLECHAR c) {
    return (c >= u'a' && c <= u'z') ? static_cast<OLECHAR>(c - u'a' + u'A') : c;
}

// Names compare as the platform's type information compares them: without regard to case.
bool SameNameIgnoringCase(const OLECHAR* a, const OLECHAR* b) {
    // One terminator test is enough: behind the first check both characters fold alike, and
    // nothing but 0 folds to 0, so both names end together. A shorter name fails the first check,
    // where its terminator meets a character of the longer one. Neither pointer may be null.
    for (;; ++a, ++b) {
        if (Folded(*a) != Folded(*b)) {
            return false;
        }
        if (*a == 0) {
            return true;
        }
    }
}

// Writes a copy of `text` to `out` when `out` is given.
bool CopyOut(const OLECHAR* text, BSTR* out) {
    // An output the caller did not ask for counts as success, so false has one meaning: the
    // allocation failed.
    if (out == nullptr) {
        return true;
    }
    *out = text == nullptr ? nullptr : SysAllocString(text);
    return text == nullptr || *out != nullptr;
}

// FUNCDESC with room for its parameters in one block, so one release frees both.
struct FuncDescBlock {
    // Must stay the first member: GetFuncDesc hands out its address, and ReleaseFuncDesc casts
    // that address back to the whole block.
    FUNCDESC desc;
    // A described function may have at most kMaxParameters parameters, since GetFuncDesc and
    // Invoke fill arrays of this size up to parameterCount.
    ELEMDESC parameters[kMaxParameters];
};

// Converted arguments, cleared however the call ends.
class ConvertedArguments {
  public:
    ConvertedArguments() {
        // VariantChangeType and VariantClear both look at the type tag already in a slot, so it
        // has to be set before either sees it.
        for (VARIANT& v : m_values) {
            VariantInit(&v);
        }
    }
    ~ConvertedArguments() {
        // Slots that were not reached are still empty, and clearing an empty VARIANT does nothing,
        // so an early return from Invoke frees just what was converted.
        for (VARIANT& v : m_values) {
            VariantClear(&v);
        }
    }
    // A copy would hold the same string pointers and free them a second time.
    ConvertedArguments(const ConvertedArguments&) = delete;
    ConvertedArguments& operator=(const ConvertedArguments&) = delete;
    VARIANT& operator[](std::size_t i) { return m_values[i]; }

  private:
    VARIANT m_values[kMaxParameters];
};

// Declared ahead because TypeInformation keeps a reference to it; the methods that call into the
// library are defined after TypeLibrary is complete.
class TypeLibrary;

// Type information for one entry of the library's table. It has no reference count of its own, and
// m_index is its position in the library, which GetContainingTypeLib reports.
class TypeInformation final : public ITypeInfo2 {
  public:
    TypeInformation(TypeLibrary& library, const TypeDescription& type, UINT index)
        : m_library(library), m_type(type), m_index(index) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** ppTypeAttr) override;
    // The output is nulled before the refusal, so a caller that overlooks the error does not
    // follow a stray pointer.
    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) override {
        if (ppTComp != nullptr) {
            *ppTComp = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override;
    // The tables describe no variables, so whatever the index, there is no element, and
    // ReleaseVarDesc has nothing to free.
    HRESULT STDMETHODCALLTYPE GetVarDesc(UINT, VARDESC** ppVarDesc) override {
        if (ppVarDesc == nullptr) {
            return E_INVALIDARG;
        }
        *ppVarDesc = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames,
                                       UINT* pcNames) override;
    HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override;
    HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames,
                                            MEMBERID* pMemId) override;
    HRESULT STDMETHODCALLTYPE Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                     EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* pBstrName,
                                               BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                               BSTR* pBstrHelpFile) override;
    HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, PVOID* ppv) override {
        if (ppv != nullptr) {
            *ppv = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, PVOID* ppvObj) override {
        if (ppvObj != nullptr) {
            *ppvObj = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR* pBstrMops) override {
        if (pBstrMops == nullptr) {
            return E_INVALIDARG;
        }
        *pBstrMops = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
    void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* pTypeAttr) override {
        // Takes back what GetTypeAttr gave up from its own unique_ptr and deletes it on leaving
        // the scope; null does no harm.
        std::unique_ptr<TYPEATTR> owned(pTypeAttr);
    }
    void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* pFuncDesc) override {
        // The FUNCDESC opens its block, so the cast recovers the whole allocation and the
        // parameter array is freed with it. A FUNCDESC that does not come from GetFuncDesc must
        // not be passed here.
        std::unique_ptr<FuncDescBlock> owned(reinterpret_cast<FuncDescBlock*>(pFuncDesc));
    }
    void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC*) override {}

    HRESULT STDMETHODCALLTYPE GetTypeKind(TYPEKIND* pTypeKind) override {
        if (pTypeKind == nullptr) {
            return E_INVALIDARG;
        }
        *pTypeKind = m_type.kind;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeFlags(ULONG* pTypeFlags) override {
        if (pTypeFlags == nullptr) {
            return E_INVALIDARG;
        }
        *pTypeFlags = m_type.typeFlags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFuncIndexOfMemId(MEMBERID memid, INVOKEKIND invKind,
                                                  UINT* pFuncIndex) override;
    HRESULT STDMETHODCALLTYPE GetVarIndexOfMemId(MEMBERID, UINT*) override {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // No custom data is recorded: every query answers an empty value.
    HRESULT STDMETHODCALLTYPE GetCustData(REFGUID, VARIANT* v) override { return NoData(v); }
    HRESULT STDMETHODCALLTYPE GetFuncCustData(UINT, REFGUID, VARIANT* v) override {
        return NoData(v);
    }
    HRESULT STDMETHODCALLTYPE GetParamCustData(UINT, UINT, REFGUID, VARIANT* v) override {
        return NoData(v);
    }
    HRESULT STDMETHODCALLTYPE GetVarCustData(UINT, REFGUID, VARIANT* v) override {
        return NoData(v);
    }
    HRESULT STDMETHODCALLTYPE GetImplTypeCustData(UINT, REFGUID, VARIANT* v) override {
        return NoData(v);
    }
    HRESULT STDMETHODCALLTYPE GetDocumentation2(MEMBERID memid, LCID, BSTR* pbstrHelpString,
                                                DWORD* pdwHelpStringContext,
                                                BSTR* pbstrHelpStringDll) override;
    HRESULT STDMETHODCALLTYPE GetAllCustData(CUSTDATA* c) override { return NoData(c); }
    HRESULT STDMETHODCALLTYPE GetAllFuncCustData(UINT, CUSTDATA* c) override { return NoData(c); }
    HRESULT STDMETHODCALLTYPE GetAllParamCustData(UINT, UINT, CUSTDATA* c) override {
        return NoData(c);
    }
    HRESULT STDMETHODCALLTYPE GetAllVarCustData(UINT, CUSTDATA* c) override { return NoData(c); }
    HRESULT STDMETHODCALLTYPE GetAllImplTypeCustData(UINT, CUSTDATA* c) override {
        return NoData(c);
    }

  private:
    static HRESULT NoData(VARIANT* v) {
        if (v == nullptr) {
            return E_INVALIDARG;
        }
        // VariantInit sets the tag without freeing anything, so a caller reusing a VARIANT has to
        // clear it first.
        VariantInit(v);
        return S_OK;
    }
    static HRESULT NoData(CUSTDATA* c) {
        if (c == nullptr) {
            return E_INVALIDARG;
        }
        // A zero count with a null array leaves the caller nothing to walk or free.
        c->cCustData = 0;
        c->prgCustData = nullptr;
        return S_OK;
    }
    // Searches in table order, so the first entry wins should an id occur twice. The result points
    // into the description table and is not to be freed. Null means an unknown member, which each
    // caller turns into its own error code.
    const FunctionDescription* FindFunction(MEMBERID memid) const {
        for (std::size_t i = 0; i < m_type.functionCount; ++i) {
            if (m_type.functions[i].memid == memid) {
                return &m_type.functions[i];
            }
        }
        return nullptr;
    }
    HRESULT MapArguments(const FunctionDescription& function, const DISPPARAMS& params,
                         const VARIANT* (&sources)[kMaxParameters], UINT* puArgErr) const;

    // Held without a counted reference: the library owns this object, and counting it would keep
    // the library alive forever.
    TypeLibrary& m_library;
    const TypeDescription& m_type;
    UINT m_index;
};

// An ITypeLib over one description table. m_types keeps the order of that table, so one index
// serves for both the description and the type object.
class TypeLibrary final : public ITypeLib {
  public:
    // The type objects receive *this before the library is complete, which works because their
    // constructor merely stores the reference. If an allocation throws midway, the objects already
    // in the vector are destroyed with it.
    explicit TypeLibrary(const TypeLibraryDescription& description) : m_description(description) {
        m_types.reserve(description.typeCount);
        for (std::size_t i = 0; i < description.typeCount; ++i) {
            m_types.push_back(std::make_unique<TypeInformation>(*this, description.types[i],
                                                                static_cast<UINT>(i)));
        }
    }

    const TypeLibraryDescription& Description() const { return m_description; }
    // Gives a borrowed pointer, with neither a range check nor an added reference. Callers compare
    // the index with typeCount first and call AddRef before they hand the pointer out.
    TypeInformation* Type(std::size_t index) { return m_types[index].get(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_ITypeLib) {
            *ppv = static_cast<ITypeLib*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object may be gone when it is returned. The
        // atomic decrement lets just one thread see zero and delete.
        const ULONG left = --m_references;
        if (left == 0) {
            delete this;  // the library and its type information go together
        }
        return left;
    }

    UINT STDMETHODCALLTYPE GetTypeInfoCount() override {
        return static_cast<UINT>(m_description.typeCount);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override {
        if (ppTInfo == nullptr) {
            return E_INVALIDARG;
        }
        *ppTInfo = nullptr;
        if (index >= m_description.typeCount) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        *ppTInfo = Type(index);
        (*ppTInfo)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* pTKind) override {
        if (pTKind == nullptr) {
            return E_INVALIDARG;
        }
        if (index >= m_description.typeCount) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        *pTKind = m_description.types[index].kind;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) override {
        if (ppTinfo == nullptr) {
            return E_INVALIDARG;
        }
        *ppTinfo = nullptr;
        for (std::size_t i = 0; i < m_description.typeCount; ++i) {
            // Compares the GUID values, not the pointers, so each described type needs a guid that
            // is not null; GetTypeAttr relies on the same.
            if (*m_description.types[i].guid == guid) {
                *ppTinfo = Type(i);
                (*ppTinfo)->AddRef();
                return S_OK;
            }
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** ppTLibAttr) override {
        if (ppTLibAttr == nullptr) {
            return E_INVALIDARG;
        }
        // Ownership passes to the caller at the end, who gives the structure back through
        // ReleaseTLibAttr.
        auto attributes = std::make_unique<TLIBATTR>();
        attributes->guid = *m_description.libid;
        attributes->lcid = m_description.lcid;
        // The pointer size picks the system kind: 8 bytes give SYS_WIN64, anything else SYS_WIN32.
        attributes->syskind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
        attributes->wMajorVerNum = m_description.majorVersion;
        attributes->wMinorVerNum = m_description.minorVersion;
        attributes->wLibFlags = 0;
        *ppTLibAttr = attributes.release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) override {
        if (ppTComp != nullptr) {
            *ppTComp = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString,
                                               DWORD* pdwHelpContext,
                                               BSTR* pBstrHelpFile) override {
        // Index -1 asks for the library itself, 0 to typeCount - 1 for one of its types.
        if (index == -1) {
            return Document(m_description.name, m_description.helpString, pBstrName, pBstrDocString,
                            pdwHelpContext, pBstrHelpFile);
        }
        if (index < 0 || static_cast<std::size_t>(index) >= m_description.typeCount) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        const TypeDescription& type = m_description.types[index];
        return Document(type.name, type.helpString, pBstrName, pBstrDocString, pdwHelpContext,
                        pBstrHelpFile);
    }
    // Goes through the types in order, each type's name before its members, and stops at the first
    // hit; parameter names are not searched. A miss is still S_OK, with FALSE in *pfName. The
    // buffer must be writable, since a hit puts the declared spelling into it: GETITEM becomes
    // GetItem if that is how the table has it.
    HRESULT STDMETHODCALLTYPE IsName(LPOLESTR szNameBuf, ULONG, BOOL* pfName) override {
        if (szNameBuf == nullptr || pfName == nullptr) {
            return E_INVALIDARG;
        }
        *pfName = FALSE;
        for (std::size_t t = 0; t < m_description.typeCount; ++t) {
            const TypeDescription& type = m_description.types[t];
            if (Matches(type.name, szNameBuf)) {
                *pfName = TRUE;
                return S_OK;
            }
            for (std::size_t f = 0; f < type.functionCount; ++f) {
                if (Matches(type.functions[f].name, szNameBuf)) {
                    *pfName = TRUE;
                    return S_OK;
                }
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindName(LPOLESTR, ULONG, ITypeInfo**, MEMBERID*,
                                       USHORT* pcFound) override {
        if (pcFound != nullptr) {
            *pcFound = 0;
        }
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR* pTLibAttr) override {
        std::unique_ptr<TLIBATTR> owned(pTLibAttr);
    }

    // Shared by the library, its types and their members; it fills whichever outputs the caller
    // gave. The tables supply no help context or help file here, so those come back as 0 and null.
    static HRESULT Document(const OLECHAR* name, const OLECHAR* help, BSTR* pBstrName,
                            BSTR* pBstrDocString, DWORD* pdwHelpContext, BSTR* pBstrHelpFile) {
        if (!CopyOut(name, pBstrName)) {
            return E_OUTOFMEMORY;
        }
        if (!CopyOut(help, pBstrDocString)) {
            // A caller told of failure will not free anything, so the name copied before has to be
            // freed here, and nulled so that it is not used.
            if (pBstrName != nullptr) {
                SysFreeString(*pBstrName);
                *pBstrName = nullptr;
            }
            return E_OUTOFMEMORY;
        }
        if (pdwHelpContext != nullptr) {
            *pdwHelpContext = 0;
        }
        if (pBstrHelpFile != nullptr) {
            *pBstrHelpFile = nullptr;
        }
        return S_OK;
    }

  private:
    // As the platform does, a name found in another case is corrected in the caller's buffer.
    static bool Matches(const OLECHAR* declared, LPOLESTR candidate) {
        if (!SameNameIgnoringCase(declared, candidate)) {
            return false;
        }
        // The names matched character by character, so they are equally long: the copy stays
        // within the caller's text, and its terminator is already in place.
        for (std::size_t i = 0; declared[i] != 0; ++i) {
            candidate[i] = declared[i];
        }
        return true;
    }

    const TypeLibraryDescription& m_description;
    // Filled in the constructor and not changed afterwards, so lookups need no lock.
    std::vector<std::unique_ptr<TypeInformation>> m_types;
    // Starts at 1 for the creator, whose reference CreateTypeLibrary passes on to its caller.
    // References to the type objects are counted here too.
    std::atomic<ULONG> m_references{1};
};

// Type information lives as long as its library: its counts are the library's.
HRESULT TypeInformation::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    // One pointer serves all three ids, because ITypeInfo2 derives from ITypeInfo and that from
    // IUnknown.
    if (riid == IID_IUnknown || riid == IID_ITypeInfo || riid == IID_ITypeInfo2) {
        *ppv = static_cast<ITypeInfo2*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG TypeInformation::AddRef() {
    return m_library.AddRef();
}

ULONG TypeInformation::Release() {
    // This may delete the library and this object with it, so no member may be touched after the
    // call.
    return m_library.Release();
}

HRESULT TypeInformation::GetTypeAttr(TYPEATTR** ppTypeAttr) {
    if (ppTypeAttr == nullptr) {
        return E_INVALIDARG;
    }
    const TypeLibraryDescription& library = m_library.Description();
    // make_unique value-initialises the structure, so fields not set below, such as the variable
    // count, read as zero.
    auto attributes = std::make_unique<TYPEATTR>();
    attributes->guid = *m_type.guid;
    attributes->lcid = library.lcid;
    attributes->memidConstructor = MEMBERID_NIL;
    attributes->memidDestructor = MEMBERID_NIL;
    attributes->cbSizeInstance = static_cast<ULONG>(sizeof(void*));
    attributes->typekind = m_type.kind;
    attributes->cFuncs = static_cast<WORD>(m_type.functionCount);
    // An interface reports one base, IDispatch, which has no entry in the implemented list; a
    // coclass reports the entries it lists. GetRefTypeOfImplType and GetImplTypeFlags accept the
    // same indexes for these two kinds and must be kept in step.
    attributes->cImplTypes =
        static_cast<WORD>(m_type.kind == TKIND_INTERFACE ? 1 : m_type.implementedCount);
    // Turns slots into bytes: 10 slots with 8-byte pointers give 80.
    attributes->cbSizeVft = static_cast<WORD>(m_type.vtableSlots * sizeof(void*));
    attributes->cbAlignment = static_cast<WORD>(alignof(void*));
    attributes->wTypeFlags = m_type.typeFlags;
    attributes->wMajorVerNum = library.majorVersion;
    attributes->wMinorVerNum = library.minorVersion;
    attributes->tdescAlias.vt = VT_EMPTY;
    *ppTypeAttr = attributes.release();
    return S_OK;
}

HRESULT TypeInformation::GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) {
    if (ppFuncDesc == nullptr) {
        return E_INVALIDARG;
    }
    *ppFuncDesc = nullptr;
    if (index >= m_type.functionCount) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    const FunctionDescription& function = m_type.functions[index];
    auto block = std::make_unique<FuncDescBlock>();
    FUNCDESC& desc = block->desc;
    desc.memid = function.memid;
    // Every member is described as a plain method. That agrees with GetFuncIndexOfMemId, which
    // accepts no INVOKEKIND but INVOKE_FUNC, and with Invoke, which insists on DISPATCH_METHOD.
    desc.funckind = FUNC_PUREVIRTUAL;
    desc.invkind = INVOKE_FUNC;
    desc.callconv = CC_STDCALL;
    desc.cParams = function.parameterCount;
    // No parameter is optional, since Invoke demands the exact argument count.
    desc.cParamsOpt = 0;
    // vtableIndex counts slots while oVft counts bytes: index 7 lies at offset 56 with 8-byte
    // pointers and at 28 with 4-byte ones.
    desc.oVft = static_cast<SHORT>(function.vtableIndex * static_cast<SHORT>(sizeof(void*)));
    desc.elemdescFunc.tdesc.vt = VT_HRESULT;
    // Points into the same block, so it stays valid until ReleaseFuncDesc frees the description.
    desc.lprgelemdescParam = function.parameterCount > 0 ? block->parameters : nullptr;
    for (SHORT p = 0; p < function.parameterCount; ++p) {
        block->parameters[p].tdesc.vt = function.parameters[p].type;
        block->parameters[p].paramdesc.wParamFlags = function.parameters[p].flags;
    }
    *ppFuncDesc = &block.release()->desc;
    return S_OK;
}

// Gives the member's name first, then its parameters in declared order, as many as fit. For a
// member with three parameters and cMaxNames 2, the caller gets the member and the first
// parameter, and *pcNames is 2. The strings belong to the caller.
HRESULT TypeInformation::GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames,
                                  UINT* pcNames) {
    if (pcNames == nullptr || (rgBstrNames == nullptr && cMaxNames > 0)) {
        return E_INVALIDARG;
    }
    *pcNames = 0;
    const FunctionDescription* function = FindFunction(memid);
    if (function == nullptr) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    UINT written = 0;
    // The counter is signed because -1 stands for the member itself and 0 onwards for its
    // parameters.
    for (SHORT n = -1; n < function->parameterCount && written < cMaxNames; ++n) {
        const OLECHAR* name = n < 0 ? function->name : function->parameters[n].name;
        rgBstrNames[written] = SysAllocString(name);
        if (rgBstrNames[written] == nullptr) {
            // *pcNames is still 0 at this point, so the caller would not know of the strings
            // already made; they are freed here.
            while (written > 0) {
                SysFreeString(rgBstrNames[--written]);
            }
            return E_OUTOFMEMORY;
        }
        ++written;
    }
    *pcNames = written;
    return S_OK;
}

// Yields a handle for GetRefTypeInfo. For a coclass it is the library index of the implemented
// type, for an interface the fixed href that stands for IDispatch.
HRESULT TypeInformation::GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) {
    if (pRefType == nullptr) {
        return E_INVALIDARG;
    }
    if (m_type.kind == TKIND_INTERFACE && index == 0) {
        *pRefType = kImportedDispatch;
        return S_OK;
    }
    if (m_type.kind == TKIND_COCLASS && index < m_type.implementedCount) {
        *pRefType = static_cast<HREFTYPE>(m_type.implemented[index].typeIndex);
        return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInformation::GetImplTypeFlags(UINT index, INT* pImplTypeFlags) {
    if (pImplTypeFlags == nullptr) {
        return E_INVALIDARG;
    }
    if (m_type.kind == TKIND_INTERFACE && index == 0) {
        *pImplTypeFlags = 0;
        return S_OK;
    }
    if (m_type.kind == TKIND_COCLASS && index < m_type.implementedCount) {
        *pImplTypeFlags = m_type.implemented[index].flags;
        return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInformation::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) {
    if (rgszNames == nullptr || pMemId == nullptr || cNames == 0 || rgszNames[0] == nullptr) {
        return E_INVALIDARG;
    }
    // The first name is a member, the others are parameters of that member.
    const FunctionDescription* function = nullptr;
    // The search ends at the first member that matches, so with two members of one name the
    // earlier is found.
    for (std::size_t f = 0; f < m_type.functionCount && function == nullptr; ++f) {
        if (SameNameIgnoringCase(m_type.functions[f].name, rgszNames[0])) {
            function = &m_type.functions[f];
        }
    }
    if (function == nullptr) {
        return DISP_E_UNKNOWNNAME;
    }
    pMemId[0] = function->memid;
    HRESULT result = S_OK;
    // The search goes on after a miss, so the caller gets the ids that were found and
    // DISPID_UNKNOWN for the rest, along with the error. A null name counts as unknown.
    for (UINT n = 1; n < cNames; ++n) {
        pMemId[n] = DISPID_UNKNOWN;
        for (SHORT p = 0; p < function->parameterCount && rgszNames[n] != nullptr; ++p) {
            if (SameNameIgnoringCase(function->parameters[p].name, rgszNames[n])) {
                // A parameter's id is its position, which is what MapArguments expects in
                // rgdispidNamedArgs.
                pMemId[n] = p;
            }
        }
        if (pMemId[n] == DISPID_UNKNOWN) {
            result = DISP_E_UNKNOWNNAME;
        }
    }
    return result;
}

// Sets sources[p] to the caller's argument for parameter p. Invoke must first have checked that
// cNamedArgs is not above cArgs, or the subtraction would wrap, and that cArgs equals
// parameterCount. As repeated targets are refused, success then means that every parameter has a
// source. With three arguments, one of them named, sources[0] is rgvarg[2], sources[1] is
// rgvarg[1], and rgvarg[0] has to name parameter 2.
HRESULT TypeInformation::MapArguments(const FunctionDescription& function, const DISPPARAMS& params,
                                      const VARIANT* (&sources)[kMaxParameters],
                                      UINT* puArgErr) const {
    // Positional arguments come last in rgvarg, in reverse order; named ones first, each
    // naming its parameter by index.
    const UINT positional = params.cArgs - params.cNamedArgs;
    for (UINT p = 0; p < positional; ++p) {
        sources[p] = &params.rgvarg[params.cArgs - 1 - p];
    }
    for (UINT j = 0; j < params.cNamedArgs; ++j) {
        const DISPID target = params.rgdispidNamedArgs[j];
        // Refuses a target that is already filled by position, lies past the last parameter or was
        // named before. Negative ids such as DISPID_PROPERTYPUT fail the first test, so they do
        // not reach the array access.
        if (target < static_cast<DISPID>(positional) || target >= function.parameterCount ||
            sources[target] != nullptr) {
            if (puArgErr != nullptr) {
                *puArgErr = j;
            }
            return DISP_E_PARAMNOTFOUND;
        }
        sources[target] = &params.rgvarg[j];
    }
    return S_OK;
}

// Errors found before the member runs are returned under their own codes. A failure of the member
// itself comes back as DISP_E_EXCEPTION, with the member's HRESULT in scode.
HRESULT TypeInformation::Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags,
                                DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                UINT* puArgErr) {
    if (pvInstance == nullptr || pDispParams == nullptr) {
        return E_INVALIDARG;
    }
    const DISPPARAMS& params = *pDispParams;
    // MapArguments reads both arrays without further checks, so null is accepted just where the
    // matching count is zero.
    if (params.cNamedArgs > params.cArgs || (params.cArgs > 0 && params.rgvarg == nullptr) ||
        (params.cNamedArgs > 0 && params.rgdispidNamedArgs == nullptr)) {
        return E_INVALIDARG;
    }
    const FunctionDescription* function = FindFunction(memid);
    // DISPATCH_METHOD may be combined with other flags: together with DISPATCH_PROPERTYGET it
    // passes, while DISPATCH_PROPERTYGET alone is refused.
    if (function == nullptr || (wFlags & DISPATCH_METHOD) == 0) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // The exact count keeps MapArguments inside its array and leaves no parameter without a
    // source.
    if (params.cArgs != static_cast<UINT>(function->parameterCount)) {
        return DISP_E_BADPARAMCOUNT;
    }
    const VARIANT* sources[kMaxParameters] = {};
    HRESULT hr = MapArguments(*function, params, sources, puArgErr);
    if (FAILED(hr)) {
        return hr;
    }
    // Has to live until the member has returned, because `arguments` merely borrows the strings
    // held here.
    ConvertedArguments converted;
    BSTR arguments[kMaxParameters] = {};
    for (SHORT p = 0; p < function->parameterCount; ++p) {
        // Converts into a separate VARIANT, so the caller's arguments stay as they were.
        hr = VariantChangeType(&converted[static_cast<std::size_t>(p)], sources[p], 0,
                               function->parameters[p].type);
        if (FAILED(hr)) {
            // Reports the position in rgvarg, not the parameter index: when the first of two
            // positional arguments cannot be converted, the answer is 1.
            if (puArgErr != nullptr) {
                *puArgErr = static_cast<UINT>(sources[p] - params.rgvarg);
            }
            // Lack of memory is passed on unchanged; other conversion failures are reported as a
            // type mismatch.
            return hr == E_OUTOFMEMORY ? hr : DISP_E_TYPEMISMATCH;
        }
        // The member must copy a string it wants to keep, as `converted` frees this one on return.
        // Reading bstrVal presumes a parameter type stored in that field, such as VT_BSTR.
        arguments[p] = converted[static_cast<std::size_t>(p)].bstrVal;
    }
    if (pVarResult != nullptr) {
        // The table's invoke entry yields no value besides its HRESULT, so the result is an empty
        // VARIANT, also when the member fails. Nothing is freed, so the caller must clear a value
        // still held there beforehand.
        VariantInit(pVarResult);
    }
    hr = function->invoke(pvInstance, arguments);
    if (FAILED(hr)) {
        // The structure is reset first, so that apart from the code it carries no leftover text or
        // pointers from the caller's memory.
        if (pExcepInfo != nullptr) {
            *pExcepInfo = EXCEPINFO{};
            pExcepInfo->scode = hr;
        }
        return DISP_E_EXCEPTION;
    }
    return S_OK;
}

HRESULT TypeInformation::GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                          DWORD* pdwHelpContext, BSTR* pBstrHelpFile) {
    // MEMBERID_NIL asks about the type itself, another id about one of its members.
    if (memid == MEMBERID_NIL) {
        return TypeLibrary::Document(m_type.name, m_type.helpString, pBstrName, pBstrDocString,
                                     pdwHelpContext, pBstrHelpFile);
    }
    const FunctionDescription* function = FindFunction(memid);
    if (function == nullptr) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    return TypeLibrary::Document(function->name, function->helpString, pBstrName, pBstrDocString,
                                 pdwHelpContext, pBstrHelpFile);
}

HRESULT TypeInformation::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) {
    if (ppTInfo == nullptr) {
        return E_INVALIDARG;
    }
    *ppTInfo = nullptr;
    // Has to come before the range check, which would otherwise answer this large value with
    // TYPE_E_ELEMENTNOTFOUND.
    if (hRefType == kImportedDispatch) {
        return TYPE_E_CANTLOADLIBRARY;  // the standard library stdole2 is not carried here
    }
    // Other handles are plain type indexes, as GetRefTypeOfImplType gives them out for a coclass.
    if (hRefType >= m_library.Description().typeCount) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    *ppTInfo = m_library.Type(hRefType);
    (*ppTInfo)->AddRef();
    return S_OK;
}

// Both outputs are optional. A library pointer handed out carries a reference that the caller has
// to release.
HRESULT TypeInformation::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) {
    if (ppTLib != nullptr) {
        *ppTLib = &m_library;
        m_library.AddRef();
    }
    if (pIndex != nullptr) {
        *pIndex = m_index;
    }
    return S_OK;
}

// The index found is the one GetFuncDesc takes. With an invKind other than INVOKE_FUNC even a
// known id is not found.
HRESULT TypeInformation::GetFuncIndexOfMemId(MEMBERID memid, INVOKEKIND invKind, UINT* pFuncIndex) {
    if (pFuncIndex == nullptr) {
        return E_INVALIDARG;
    }
    for (std::size_t i = 0; i < m_type.functionCount; ++i) {
        if (m_type.functions[i].memid == memid && invKind == INVOKE_FUNC) {
            *pFuncIndex = static_cast<UINT>(i);
            return S_OK;
        }
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

// Takes the help string of the type for MEMBERID_NIL and that of the member otherwise. The locale
// is ignored, as the tables hold one text for each.
HRESULT TypeInformation::GetDocumentation2(MEMBERID memid, LCID, BSTR* pbstrHelpString,
                                           DWORD* pdwHelpStringContext, BSTR* pbstrHelpStringDll) {
    const OLECHAR* help = m_type.helpString;
    if (memid != MEMBERID_NIL) {
        const FunctionDescription* function = FindFunction(memid);
        if (function == nullptr) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        help = function->helpString;
    }
    if (!CopyOut(help, pbstrHelpString)) {
        return E_OUTOFMEMORY;
    }
    if (pdwHelpStringContext != nullptr) {
        *pdwHelpStringContext = 0;
    }
    if (pbstrHelpStringDll != nullptr) {
        *pbstrHelpStringDll = nullptr;
    }
    return S_OK;
}

}  // namespace

// The caller receives the reference the library was born with, so no AddRef is needed here; from
// then on the count, not a unique_ptr, decides when the library is deleted.
HRESULT CreateTypeLibrary(const TypeLibraryDescription& description, ITypeLib** library) {
    if (library == nullptr) {
        return E_POINTER;
    }
    *library = nullptr;
    // Running out of memory while the library or its types are built becomes an HRESULT, as COM
    // callers do not expect exceptions. *library is still null in that case.
    try {
        *library = std::make_unique<TypeLibrary>(description).release();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace tavrel::com
