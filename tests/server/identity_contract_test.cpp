// The component object's COM identity: one pointer for IUnknown, IRecord and IDispatch, counts,
// refusals, and what creation and the last release do to the module's lock count.
#include "bstr_holder.h"
#include "contract_fixture.h"

namespace tavrel::testing {
namespace {

using Identity = ContractTest;

TEST_F(Identity, EveryInterfaceIsTheOnePointerAndEachQueryAddsOneReference) {
    Ref<IUnknown> object;
    Create(IID_IUnknown, object);
    ULONG expected = 1;
    for (const IID* iid : {&IID_IUnknown, &IID_IRecord, &IID_IDispatch, &IID_IUnknown}) {
        void* found = nullptr;
        ASSERT_EQ(object->QueryInterface(*iid, &found), S_OK);
        EXPECT_EQ(found, object.get());
        ++expected;
        EXPECT_EQ(object->AddRef(), expected + 1) << "the query added exactly one reference";
        object->Release();
    }
    for (ULONG i = expected; i > 1; --i) {
        EXPECT_EQ(object->Release(), i - 1);
    }
}

TEST_F(Identity, OtherInterfacesAreRefusedWithANullPointer) {
    Ref<IUnknown> object;
    Create(IID_IUnknown, object);
    const IID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    for (const IID* iid : {&IID_IClassFactory, &IID_ITypeInfo, &other}) {
        void* found = kUntouched;
        EXPECT_EQ(object->QueryInterface(*iid, &found), E_NOINTERFACE);
        EXPECT_EQ(found, nullptr);
    }
    EXPECT_EQ(object->QueryInterface(IID_IRecord, nullptr), E_POINTER);
    EXPECT_EQ(object->AddRef(), 2u) << "refusals leave the count alone";
    object->Release();
}

TEST_F(Identity, CreationForAMissingInterfaceDestroysTheObjectAgain) {
    Ref<IClassFactory> factory;
    GetFactory(factory);
    void* object = kUntouched;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    factory.Reset();
    EXPECT_EQ(module->CanUnloadNow(), S_OK) << "the object's lock was given back";
}

TEST_F(Identity, TheLastReleaseUnlocksTheModule) {
    Ref<IClassFactory> factory;
    GetFactory(factory);
    IRecord* record = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IRecord, reinterpret_cast<void**>(&record)),
              S_OK);
    factory.Reset();
    EXPECT_EQ(module->CanUnloadNow(), S_FALSE);
    EXPECT_EQ(record->Release(), 0u);
    EXPECT_EQ(module->CanUnloadNow(), S_OK);
}

TEST_F(Identity, EveryVtableMethodAnswersSOk) {
    Ref<IRecord> record;
    Create(IID_IRecord, record);
    Bstr key(u"clip");
    EXPECT_EQ(record->StartRecord(key), S_OK);
    EXPECT_EQ(record->StopRecord(), S_OK);
    EXPECT_EQ(record->PlayRecord(key), S_OK);
    EXPECT_EQ(record->PausePlay(), S_OK);
    EXPECT_EQ(record->ResumePlay(), S_OK);
    EXPECT_EQ(record->StopPlay(), S_OK);
    EXPECT_EQ(record->StartRecord(nullptr), S_OK);
    EXPECT_EQ(record->PlayRecord(nullptr), S_OK);
}

}  // namespace
}  // namespace tavrel::testing
