// IDispatch served from the registered type library: before and after registration, type
// information, name lookup through the cache and the type information, and Invoke's errors.
#include "bstr_holder.h"
#include "contract_fixture.h"

namespace tavrel::testing {
namespace {

using Dispatch = ContractTest;

TEST_F(Dispatch, LateBindingWaitsForRegistrationWhileVtableCallsWork) {
    Ref<IRecord> record;
    Create(IID_IRecord, record);
    UINT count = 0;
    EXPECT_EQ(record->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(record->GetTypeInfoCount(nullptr), E_POINTER);

    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(kUntouched);
    EXPECT_EQ(record->GetTypeInfo(0, 0, &info), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(info, nullptr);
    OleText name(u"StopRecord");
    LPOLESTR names[] = {name.get()};
    DISPID id = 0;
    EXPECT_EQ(record->GetIDsOfNames(IID_NULL, names, 1, 0, &id), TYPE_E_LIBNOTREGISTERED);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(record->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(record->StopRecord(), S_OK);

    ASSERT_EQ(module->RegisterServer(), S_OK);
    EXPECT_EQ(record->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << "the same object";
    EXPECT_EQ(id, 2);
    EXPECT_EQ(record->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(module->UnregisterServer(), S_OK);
}

class RegisteredDispatch : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        ASSERT_EQ(module->RegisterServer(), S_OK);
        Create(IID_IDispatch, dispatch);
    }
    void TearDown() override {
        dispatch.Reset();
        if (module != nullptr) {
            EXPECT_EQ(module->UnregisterServer(), S_OK);
        }
        ContractTest::TearDown();
    }

    HRESULT Call(DISPID id, WORD flags, DISPPARAMS& params, UINT* argError = nullptr) {
        Variant result;
        return dispatch->Invoke(id, IID_NULL, 0, flags, &params, result.get(), nullptr, argError);
    }

    Ref<IDispatch> dispatch;
};

TEST_F(RegisteredDispatch, AnyIndexGivesTheSameTypeInformationOfIRecord) {
    Ref<ITypeInfo> first;
    Ref<ITypeInfo> fifth;
    ASSERT_EQ(dispatch->GetTypeInfo(0, 0, reinterpret_cast<ITypeInfo**>(first.Out())), S_OK);
    ASSERT_EQ(dispatch->GetTypeInfo(5, 0x0409, reinterpret_cast<ITypeInfo**>(fifth.Out())), S_OK);
    EXPECT_EQ(first.get(), fifth.get());
    EXPECT_EQ(dispatch->GetTypeInfo(0, 0, nullptr), E_POINTER);

    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(first->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(attributes->guid == IID_IRecord);
    EXPECT_NE(attributes->wTypeFlags & TYPEFLAG_FDUAL, 0);
    first->ReleaseTypeAttr(attributes);

    BSTR name = nullptr;
    BSTR help = nullptr;
    ASSERT_EQ(first->GetDocumentation(4, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"PlayRecord");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(help)), u"method PlayRecord");
    SysFreeString(name);
    SysFreeString(help);
}

TEST_F(RegisteredDispatch, NamesResolveInAnyCase) {
    const struct {
        std::u16string name;
        DISPID id;
    } cases[] = {{u"StartRecord", 1}, {u"StopRecord", 2}, {u"SaveRecord", 3}, {u"PlayRecord", 4},
                 {u"PausePlay", 5},   {u"StopPlay", 6},   {u"ResumePlay", 7}, {u"startrecord", 1},
                 {u"RESUMEPLAY", 7},  {u"playRecord", 4}};
    for (const auto& entry : cases) {
        OleText name(entry.name);
        LPOLESTR names[] = {name.get()};
        DISPID id = -99;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, entry.id);
    }
}

TEST_F(RegisteredDispatch, EachNameIsAMemberSoParameterNamesFail) {
    OleText method(u"PlayRecord");
    OleText parameter(u"key");
    LPOLESTR names[] = {method.get(), parameter.get()};
    DISPID ids[] = {-99, -99};
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 4);
}

TEST_F(RegisteredDispatch, NullNameArraysAreRefused) {
    DISPID id = -99;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, nullptr, 1, 0, &id), E_INVALIDARG);
    OleText name(u"StopPlay");
    LPOLESTR names[] = {name.get()};
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, nullptr), E_INVALIDARG);
    LPOLESTR missing[] = {nullptr};
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, missing, 1, 0, &id), E_INVALIDARG);
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr), S_OK) << "no names";
}

TEST_F(RegisteredDispatch, AnUnknownNameFailsAndLaterNamesAreNotWritten) {
    OleText unknown(u"Frobnicate");
    OleText later(u"StopPlay");
    LPOLESTR names[] = {unknown.get(), later.get()};
    DISPID ids[] = {-99, -99};
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[1], -99);
}

TEST_F(RegisteredDispatch, InvokeConvertsArgumentsToText) {
    VARIANT args[1];
    Variant::Text(args[0], u"clip");
    DISPPARAMS params = {args, nullptr, 1, 0};
    EXPECT_EQ(Call(4, DISPATCH_METHOD, params), S_OK);
    EXPECT_EQ(Call(1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, params), S_OK);
    VariantClear(&args[0]);

    args[0].vt = VT_I4;
    args[0].lVal = 5;
    EXPECT_EQ(Call(4, DISPATCH_METHOD, params), S_OK);
    args[0].vt = VT_R8;
    args[0].dblVal = 2.5;
    EXPECT_EQ(Call(4, DISPATCH_METHOD, params), S_OK);

    VARIANT inner;
    Variant::Text(inner, u"by reference");
    args[0].vt = VT_BYREF | VT_VARIANT;
    args[0].pvarVal = &inner;
    EXPECT_EQ(Call(4, DISPATCH_METHOD, params), S_OK);
    VariantClear(&inner);

    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    Variant result;
    EXPECT_EQ(
        dispatch->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &none, result.get(), nullptr, nullptr),
        S_OK);
    EXPECT_EQ(result.get()->vt, VT_EMPTY) << "no method has a result";
}

TEST_F(RegisteredDispatch, InvokeErrorsComeFromTheTypeInformation) {
    VARIANT args[2];
    Variant::Text(args[0], u"a");
    Variant::Text(args[1], u"b");
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    DISPPARAMS one = {args, nullptr, 1, 0};
    DISPPARAMS two = {args, nullptr, 2, 0};
    EXPECT_EQ(Call(8, DISPATCH_METHOD, none), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(0, DISPATCH_METHOD, none), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(4, DISPATCH_METHOD, none), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(4, DISPATCH_METHOD, two), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(2, DISPATCH_METHOD, one), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(4, DISPATCH_PROPERTYGET, one), DISP_E_MEMBERNOTFOUND);
    VariantClear(&args[0]);
    VariantClear(&args[1]);

    args[0].vt = VT_NULL;
    UINT argError = 99;
    EXPECT_EQ(Call(4, DISPATCH_METHOD, one, &argError), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argError, 0u);
}

TEST_F(RegisteredDispatch, NamedArgumentsNameParametersByPosition) {
    VARIANT args[1];
    Variant::Text(args[0], u"clip");
    DISPID first = 0;
    DISPPARAMS named = {args, &first, 1, 1};
    EXPECT_EQ(Call(4, DISPATCH_METHOD, named), S_OK);
    DISPID missing = 1;
    DISPPARAMS wrong = {args, &missing, 1, 1};
    EXPECT_EQ(Call(4, DISPATCH_METHOD, wrong), DISP_E_PARAMNOTFOUND);
    VariantClear(&args[0]);
}

}  // namespace
}  // namespace tavrel::testing
