// The type library that widl compiled into the module (resource 1), read by the platform's
// own type-library reader: library, IRecord (dual) with its seven methods, coclass Record.
#include <gtest/gtest.h>

#include <string>

#include "contract_fixture.h"

namespace tavrel::testing {
namespace {

std::wstring Text(BSTR text) {
    std::wstring copy = text != nullptr ? std::wstring(text, SysStringLen(text)) : L"";
    SysFreeString(text);
    return copy;
}

struct Documentation {
    std::wstring name, help, helpFile;
    DWORD context = 0;
};

template <class Holder>
Documentation DocumentationOf(Holder* holder, MEMBERID member) {
    BSTR name = nullptr;
    BSTR help = nullptr;
    BSTR helpFile = nullptr;
    Documentation documentation;
    EXPECT_EQ(holder->GetDocumentation(member, &name, &help, &documentation.context, &helpFile),
              S_OK);
    documentation.name = Text(name);
    documentation.help = Text(help);
    documentation.helpFile = Text(helpFile);
    return documentation;
}

class TypeLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string path = BuiltModulePath();
        const std::wstring widePath(path.begin(), path.end());
        ASSERT_EQ(LoadTypeLibEx(widePath.c_str(), REGKIND_NONE,
                                reinterpret_cast<ITypeLib**>(library.Out())),
                  S_OK);
    }

    Ref<ITypeLib> library;
};

TEST_F(TypeLibrary, LibraryAttributes) {
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
    EXPECT_TRUE(attributes->guid == LIBID_TAVRELLib);
    EXPECT_EQ(attributes->wMajorVerNum, 1);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    EXPECT_EQ(attributes->lcid, 0u);
    // The platform's reader marks a library it read from a file; the library sets no flag.
    EXPECT_EQ(attributes->wLibFlags & ~LIBFLAG_FHASDISKIMAGE, 0);
    // The layout of this build's pointers: 32-bit Windows for the x86 module.
    EXPECT_EQ(attributes->syskind, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
    library->ReleaseTLibAttr(attributes);

    const Documentation documentation = DocumentationOf(library.get(), -1);
    EXPECT_EQ(documentation.name, L"TAVRELLib");
    EXPECT_EQ(documentation.help, L"Tavrel 1.0 Type Library");
    EXPECT_EQ(documentation.helpFile, L"");
    EXPECT_EQ(documentation.context, 0u);
    EXPECT_EQ(library->GetTypeInfoCount(), 2u);
}

TEST_F(TypeLibrary, IRecordIsADualInterfaceOverIDispatchFromStdole) {
    Ref<ITypeInfo> dispatchPart;
    ASSERT_EQ(
        library->GetTypeInfoOfGuid(IID_IRecord, reinterpret_cast<ITypeInfo**>(dispatchPart.Out())),
        S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(dispatchPart->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
    EXPECT_EQ(attributes->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE),
              TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE);
    dispatchPart->ReleaseTypeAttr(attributes);
    EXPECT_EQ(DocumentationOf(dispatchPart.get(), MEMBERID_NIL).help, L"IRecord Interface");

    // The vtable part of the dual interface.
    HREFTYPE vtablePart = 0;
    ASSERT_EQ(dispatchPart->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtablePart), S_OK);
    Ref<ITypeInfo> record;
    ASSERT_EQ(dispatchPart->GetRefTypeInfo(vtablePart, reinterpret_cast<ITypeInfo**>(record.Out())),
              S_OK);
    ASSERT_EQ(record->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_INTERFACE);
    EXPECT_EQ(attributes->wTypeFlags,
              TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE);
    EXPECT_EQ(attributes->cFuncs, 7);
    EXPECT_EQ(attributes->cbSizeVft, 14 * sizeof(void*)) << "IUnknown, IDispatch, then seven";
    EXPECT_EQ(attributes->cImplTypes, 1);
    record->ReleaseTypeAttr(attributes);

    // It derives from IDispatch, taken from the standard OLE Automation library.
    HREFTYPE base = 0;
    ASSERT_EQ(record->GetRefTypeOfImplType(0, &base), S_OK);
    Ref<ITypeInfo> dispatch;
    ASSERT_EQ(record->GetRefTypeInfo(base, reinterpret_cast<ITypeInfo**>(dispatch.Out())), S_OK);
    ASSERT_EQ(dispatch->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(attributes->guid == IID_IDispatch);
    dispatch->ReleaseTypeAttr(attributes);
    Ref<ITypeLib> stdole;
    UINT index = 0;
    ASSERT_EQ(dispatch->GetContainingTypeLib(reinterpret_cast<ITypeLib**>(stdole.Out()), &index),
              S_OK);
    TLIBATTR* stdoleAttributes = nullptr;
    ASSERT_EQ(stdole->GetLibAttr(&stdoleAttributes), S_OK);
    const GUID stdoleId = {0x00020430, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    EXPECT_TRUE(stdoleAttributes->guid == stdoleId);
    EXPECT_EQ(stdoleAttributes->wMajorVerNum, 2);
    stdole->ReleaseTLibAttr(stdoleAttributes);
}

TEST_F(TypeLibrary, TheSevenMethodsInVtableOrder) {
    Ref<ITypeInfo> dispatchPart;
    ASSERT_EQ(
        library->GetTypeInfoOfGuid(IID_IRecord, reinterpret_cast<ITypeInfo**>(dispatchPart.Out())),
        S_OK);
    HREFTYPE vtablePart = 0;
    ASSERT_EQ(dispatchPart->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtablePart), S_OK);
    Ref<ITypeInfo> record;
    ASSERT_EQ(dispatchPart->GetRefTypeInfo(vtablePart, reinterpret_cast<ITypeInfo**>(record.Out())),
              S_OK);

    const struct {
        const wchar_t* name;
        const wchar_t* parameter;  // null: none
    } methods[] = {
        {L"StartRecord", L"key"}, {L"StopRecord", nullptr}, {L"SaveRecord", L"defaultFilename"},
        {L"PlayRecord", L"key"},  {L"PausePlay", nullptr},  {L"StopPlay", nullptr},
        {L"ResumePlay", nullptr},
    };
    for (UINT i = 0; i < 7; ++i) {
        SCOPED_TRACE(methods[i].name);
        FUNCDESC* function = nullptr;
        ASSERT_EQ(record->GetFuncDesc(i, &function), S_OK);
        EXPECT_EQ(function->memid, static_cast<MEMBERID>(i + 1));
        EXPECT_EQ(function->funckind, FUNC_PUREVIRTUAL);
        EXPECT_EQ(function->invkind, INVOKE_FUNC);
        EXPECT_EQ(function->callconv, CC_STDCALL);
        // 28, 32, ... 52 for 4-byte pointers.
        EXPECT_EQ(function->oVft, static_cast<SHORT>((7 + i) * sizeof(void*)));
        EXPECT_EQ(function->elemdescFunc.tdesc.vt, VT_HRESULT);
        EXPECT_EQ(function->cParamsOpt, 0);
        EXPECT_EQ(function->wFuncFlags, 0);
        ASSERT_EQ(function->cParams, methods[i].parameter != nullptr ? 1 : 0);
        if (function->cParams == 1) {
            EXPECT_EQ(function->lprgelemdescParam[0].tdesc.vt, VT_BSTR);
            EXPECT_EQ(function->lprgelemdescParam[0].paramdesc.wParamFlags, PARAMFLAG_FIN);
        }
        const MEMBERID member = function->memid;
        record->ReleaseFuncDesc(function);

        BSTR names[2] = {};
        UINT count = 0;
        ASSERT_EQ(record->GetNames(member, names, 2, &count), S_OK);
        ASSERT_EQ(count, methods[i].parameter != nullptr ? 2u : 1u);
        EXPECT_EQ(Text(names[0]), methods[i].name);
        if (count == 2) {
            EXPECT_EQ(Text(names[1]), methods[i].parameter);
        }
        const Documentation documentation = DocumentationOf(record.get(), member);
        EXPECT_EQ(documentation.help, std::wstring(L"method ") + methods[i].name);
        EXPECT_EQ(documentation.context, 0u);
    }
}

TEST_F(TypeLibrary, RecordIsACreatableClassWithIRecordAsItsDefault) {
    Ref<ITypeInfo> coclass;
    ASSERT_EQ(
        library->GetTypeInfoOfGuid(CLSID_Record, reinterpret_cast<ITypeInfo**>(coclass.Out())),
        S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    EXPECT_EQ(attributes->wTypeFlags, TYPEFLAG_FCANCREATE);
    EXPECT_EQ(attributes->cImplTypes, 1);
    coclass->ReleaseTypeAttr(attributes);
    const Documentation documentation = DocumentationOf(coclass.get(), MEMBERID_NIL);
    EXPECT_EQ(documentation.name, L"Record");
    EXPECT_EQ(documentation.help, L"Record Class");

    INT implFlags = 0;
    ASSERT_EQ(coclass->GetImplTypeFlags(0, &implFlags), S_OK);
    EXPECT_EQ(implFlags, IMPLTYPEFLAG_FDEFAULT);
    HREFTYPE implemented = 0;
    ASSERT_EQ(coclass->GetRefTypeOfImplType(0, &implemented), S_OK);
    Ref<ITypeInfo> record;
    ASSERT_EQ(coclass->GetRefTypeInfo(implemented, reinterpret_cast<ITypeInfo**>(record.Out())),
              S_OK);
    ASSERT_EQ(record->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(attributes->guid == IID_IRecord);
    record->ReleaseTypeAttr(attributes);
}

}  // namespace
}  // namespace tavrel::testing
