// A compiled client of the registered module: creation through COM by class identifier and by
// ProgID, COM's aggregation rule, the errors of IDispatch (the platform's own ITypeInfo::Invoke
// results, passed on unchanged), and a clip played through Invoke.
#include <gtest/gtest.h>

#include <string>

#include "bstr_holder.h"
#include "contract_fixture.h"

namespace tavrel::testing {
namespace {

// Registers the module before each test and unregisters it after, so that COM finds the class
// through real registry entries rather than through a direct call into the module.
class ComClient : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        ASSERT_EQ(module->RegisterServer(), S_OK);
    }
    void TearDown() override {
        // googletest runs TearDown even when SetUp stopped at a fatal failure, so there may be no
        // module here. NothingToCreateOnceUnregistered has already unregistered by now, so a
        // second UnregisterServer must return S_OK as well.
        if (module != nullptr) {
            EXPECT_EQ(module->UnregisterServer(), S_OK);
        }
        // COM keeps the module it loaded until asked to let unused ones go.
        CoFreeUnusedLibrariesEx(0, 0);
        ContractTest::TearDown();
    }
};

TEST_F(ComClient, CreatesTheObjectByClassIdentifierAndByProgID) {
    // Both the version-independent and the versioned ProgID must lead to the same class.
    for (const wchar_t* progId : {L"Tavrel.Record", L"Tavrel.Record.1"}) {
        CLSID clsid = {};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK) << progId;
        EXPECT_TRUE(clsid == CLSID_Record) << progId;
    }
    Ref<IRecord> record;
    ASSERT_EQ(
        CoCreateInstance(CLSID_Record, nullptr, CLSCTX_INPROC_SERVER, IID_IRecord, record.Out()),
        S_OK);
    EXPECT_EQ(record->StopRecord(), S_OK);
    Ref<IDispatch> dispatch;
    ASSERT_EQ(record->QueryInterface(IID_IDispatch, dispatch.Out()), S_OK);
    // Equal pointers show that IDispatch is answered through the IRecord vtable itself, not by a
    // separate object.
    EXPECT_EQ(static_cast<void*>(dispatch.get()), static_cast<void*>(record.get()));
    OleText name(u"StopPlay");
    LPOLESTR names[] = {name.get()};
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    // Early-bound clients store the number instead of the name, so it must not change.
    EXPECT_EQ(id, 6);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              S_OK);
}

// COM lets an outer object ask for IUnknown only. Any object serves as the outer here; the request
// for IRecord is what must be refused, and object starts from kUntouched so that null shows the
// call cleared it.
TEST_F(ComClient, AggregationThroughCoCreateInstanceAsksForIUnknown) {
    Ref<IUnknown> outerStandIn;
    ASSERT_EQ(CoCreateInstance(CLSID_Record, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               outerStandIn.Out()),
              S_OK);
    void* object = kUntouched;
    EXPECT_EQ(CoCreateInstance(CLSID_Record, outerStandIn.get(), CLSCTX_INPROC_SERVER, IID_IRecord,
                               &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
}

TEST_F(ComClient, NothingToCreateOnceUnregistered) {
    ASSERT_EQ(module->UnregisterServer(), S_OK);
    void* object = kUntouched;
    EXPECT_EQ(CoCreateInstance(CLSID_Record, nullptr, CLSCTX_INPROC_SERVER, IID_IRecord, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    CLSID clsid = {};
    EXPECT_EQ(CLSIDFromProgID(L"Tavrel.Record", &clsid), CO_E_CLASSSTRING);
}

TEST_F(ComClient, InvokeErrorsAreThoseOfThePlatformsTypeInformation) {
    Ref<IRecord> record;
    Create(IID_IRecord, record);
    Ref<ITypeInfo> info;
    // Out() yields a void**, which suits CoCreateInstance and QueryInterface but not this typed
    // parameter.
    ASSERT_EQ(record->GetTypeInfo(0, 0, reinterpret_cast<ITypeInfo**>(info.Out())), S_OK);

    VARIANT text;
    Variant::Text(text, u"clip");
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    // Both elements are bitwise copies that share one BSTR with text, which is therefore cleared
    // once, at the end of the test; clearing the copies too would free the string twice.
    VARIANT two[] = {text, text};
    // The DISPIDs of named arguments are parameter positions: 0 names the one parameter of member
    // 4, 1 names none.
    DISPID first = 0;
    DISPID second = 1;
    const struct {
        const char* what;
        DISPID id;
        WORD flags;
        DISPPARAMS params;
        HRESULT known;  // the same on every platform; S_FALSE: varies (compared only)
    } cases[] = {
        {"no such member", 8, DISPATCH_METHOD, {nullptr, nullptr, 0, 0}, DISP_E_MEMBERNOTFOUND},
        {"member 0", 0, DISPATCH_METHOD, {nullptr, nullptr, 0, 0}, DISP_E_MEMBERNOTFOUND},
        {"argument missing", 4, DISPATCH_METHOD, {nullptr, nullptr, 0, 0}, DISP_E_BADPARAMCOUNT},
        {"one argument too many", 4, DISPATCH_METHOD, {two, nullptr, 2, 0}, S_FALSE},
        {"argument to a method without", 2, DISPATCH_METHOD, {&text, nullptr, 1, 0}, S_FALSE},
        {"a method read as property",
         4,
         DISPATCH_PROPERTYGET,
         {&text, nullptr, 1, 0},
         DISP_E_MEMBERNOTFOUND},
        {"argument not convertible",
         4,
         DISPATCH_METHOD,
         {&null, nullptr, 1, 0},
         DISP_E_TYPEMISMATCH},
        {"named argument 0", 4, DISPATCH_METHOD, {&text, &first, 1, 1}, S_OK},
        {"named argument 1", 4, DISPATCH_METHOD, {&text, &second, 1, 1}, S_FALSE},
    };
    // By value, because Invoke takes a pointer to non-const DISPPARAMS.
    for (auto entry : cases) {
        SCOPED_TRACE(entry.what);
        // The same start value on both sides makes an index left unwritten compare equal, while an
        // index written by one side only shows up as a difference.
        UINT ourArgError = 99;
        UINT platformArgError = 99;
        Variant ourResult;
        Variant platformResult;
        const HRESULT ours = record->Invoke(entry.id, IID_NULL, 0, entry.flags, &entry.params,
                                            ourResult.get(), nullptr, &ourArgError);
        const HRESULT platform = info->Invoke(record.get(), entry.id, entry.flags, &entry.params,
                                              platformResult.get(), nullptr, &platformArgError);
        EXPECT_EQ(ours, platform);
        EXPECT_EQ(ourArgError, platformArgError);
        // Rows marked S_FALSE have already been compared with the platform; only the fixed code is
        // skipped for them.
        if (entry.known != S_FALSE) {
            EXPECT_EQ(ours, entry.known);
        }
    }
    VariantClear(&text);
}

// With the private sound server as the default devices: a clip recorded through the vtable,
// played through IDispatch. The test's driver listens to the output and checks what it hears.
TEST_F(ComClient, SoundServerInvokePlaysTheRecordedClip) {
    Ref<IRecord> record;
    ASSERT_EQ(
        CoCreateInstance(CLSID_Record, nullptr, CLSCTX_INPROC_SERVER, IID_IRecord, record.Out()),
        S_OK);
    Bstr key(u"tone");
    ASSERT_EQ(record->StartRecord(key), S_OK);
    // Recording runs in real time, so this wait sets the clip's length to about a second; the
    // later wait of 1600 ms leaves some 600 ms to spare.
    Sleep(1000);
    ASSERT_EQ(record->StopRecord(), S_OK);

    VARIANT argument;
    Variant::Text(argument, u"tone");
    DISPPARAMS params = {&argument, nullptr, 1, 0};
    EXPECT_EQ(record->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              S_OK);
    VariantClear(&argument);
    Sleep(1600);  // the clip plays to its end
    EXPECT_EQ(record->StopPlay(), S_OK);
}

}  // namespace
}  // namespace tavrel::testing
