// The module: DllCanUnloadNow across objects, class-object references and LockServer; the one
// cached class object; DllGetClassObject's refusals.
#include <thread>
#include <vector>

#include "contract_fixture.h"

namespace tavrel::testing {
namespace {

using Module = ContractTest;

TEST_F(Module, UnloadableAfterLoadingAndAfterTheClassObjectIsReleased) {
    EXPECT_EQ(module->CanUnloadNow(), S_OK);
    {
        Ref<IClassFactory> factory;
        GetFactory(factory);
        EXPECT_EQ(module->CanUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(module->CanUnloadNow(), S_OK) << "the module's own cached reference does not count";
}

TEST_F(Module, EachHoldKeepsTheModuleLoaded) {
    Ref<IClassFactory> factory;
    GetFactory(factory);
    Ref<IUnknown> first;
    Ref<IUnknown> second;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, first.Out()), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, second.Out()), S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();

    // Let go of one hold at a time; the module stays until the last.
    EXPECT_EQ(module->CanUnloadNow(), S_FALSE);
    first.Reset();
    EXPECT_EQ(module->CanUnloadNow(), S_FALSE);
    second.Reset();
    EXPECT_EQ(module->CanUnloadNow(), S_FALSE) << "LockServer(TRUE) still holds it";
    GetFactory(factory);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    factory.Reset();
    EXPECT_EQ(module->CanUnloadNow(), S_OK);
}

TEST_F(Module, ManyReferencesToTheClassObjectHoldOneLock) {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(
        module->GetClassObject(CLSID_Record, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    EXPECT_EQ(factory->AddRef(), 3u) << "the module's cached reference is the first";
    EXPECT_EQ(factory->AddRef(), 4u);
    EXPECT_EQ(factory->Release(), 3u);
    EXPECT_EQ(factory->Release(), 2u);
    EXPECT_EQ(module->CanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->Release(), 1u);
    EXPECT_EQ(module->CanUnloadNow(), S_OK);
}

TEST_F(Module, EveryRequestGetsTheSameClassObject) {
    Ref<IClassFactory> first;
    Ref<IUnknown> second;
    GetFactory(first);
    ASSERT_EQ(module->GetClassObject(CLSID_Record, IID_IUnknown, second.Out()), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(first.get()), second.get());

    void* self = nullptr;
    ASSERT_EQ(first->QueryInterface(IID_IUnknown, &self), S_OK);
    EXPECT_EQ(self, first.get());
    static_cast<IUnknown*>(self)->Release();
}

TEST_F(Module, ConcurrentFirstRequestsMakeOneClassObject) {
    constexpr int kThreads = 8;
    std::vector<IUnknown*> found(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            module->GetClassObject(CLSID_Record, IID_IUnknown,
                                   reinterpret_cast<void**>(&found[static_cast<std::size_t>(i)]));
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (IUnknown* classObject : found) {
        EXPECT_EQ(classObject, found[0]);
    }
    for (IUnknown* classObject : found) {
        if (classObject != nullptr) {
            classObject->Release();
        }
    }
}

TEST_F(Module, ClassObjectRefusals) {
    const CLSID other = {
        0x08900676, 0x8FC6, 0x4038, {0xB3, 0x28, 0x29, 0x90, 0x25, 0xEF, 0x47, 0x74}};
    void* object = kUntouched;
    EXPECT_EQ(module->GetClassObject(other, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    object = kUntouched;
    EXPECT_EQ(module->GetClassObject(CLSID_Record, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(module->GetClassObject(CLSID_Record, IID_IClassFactory, nullptr), E_POINTER);

    Ref<IClassFactory> factory;
    GetFactory(factory);
    object = kUntouched;
    EXPECT_EQ(factory->QueryInterface(IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
}

}  // namespace
}  // namespace tavrel::testing
