// The component aggregated into an outer object: creation rules, the inner IUnknown's own
// identity and count, and delegation of the inner interfaces to the outer object.
#include "contract_fixture.h"

namespace tavrel::testing {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// An outer object as an aggregating client writes it: its own count, and everything but
// IUnknown answered by the inner object.
class OuterObject final : public IUnknown {
  public:
    IUnknown* inner = nullptr;
    ULONG references = 1;
    int queries = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        ++queries;
        if (iid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (inner == nullptr) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return inner->QueryInterface(iid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

#pragma GCC diagnostic pop

class Aggregation : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        GetFactory(factory);
    }
    void TearDown() override {
        if (outer.inner != nullptr) {
            EXPECT_EQ(outer.inner->Release(), 0u);
        }
        factory.Reset();
        ContractTest::TearDown();
    }

    Ref<IClassFactory> factory;
    OuterObject outer;
};

TEST_F(Aggregation, OnlyIUnknownCanBeAskedForWithAnOuterObject) {
    for (const IID* iid : {&IID_IRecord, &IID_IDispatch, &IID_IClassFactory}) {
        void* object = kUntouched;
        EXPECT_EQ(factory->CreateInstance(&outer, *iid, &object), CLASS_E_NOAGGREGATION);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(outer.references, 1u);
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(Aggregation, TheInnerUnknownIsItselfWithItsOwnCount) {
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    ASSERT_NE(outer.inner, nullptr);
    EXPECT_NE(outer.inner, static_cast<IUnknown*>(&outer));
    EXPECT_EQ(outer.references, 1u) << "creation does not count on the outer object";

    void* self = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IUnknown, &self), S_OK);
    EXPECT_EQ(self, outer.inner);
    EXPECT_EQ(outer.inner->Release(), 1u);
    EXPECT_EQ(outer.inner->AddRef(), 2u);
    EXPECT_EQ(outer.inner->Release(), 1u);
    EXPECT_EQ(outer.references, 1u);
}

TEST_F(Aggregation, InnerInterfacesDelegateTheirUnknownToTheOuterObject) {
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    IRecord* record = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IRecord, reinterpret_cast<void**>(&record)), S_OK);
    EXPECT_EQ(outer.references, 2u) << "the inner interface's reference is the outer object's";

    EXPECT_EQ(record->AddRef(), 3u);
    EXPECT_EQ(record->Release(), 2u);

    // Queries go to the outer object first.
    void* unknown = nullptr;
    const int queriesBefore = outer.queries;
    ASSERT_EQ(record->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(&outer));
    EXPECT_EQ(outer.queries, queriesBefore + 1);
    static_cast<IUnknown*>(unknown)->Release();

    void* dispatch = nullptr;
    ASSERT_EQ(record->QueryInterface(IID_IDispatch, &dispatch), S_OK);
    EXPECT_EQ(dispatch, record) << "the outer object answered with the inner object's pointer";
    static_cast<IUnknown*>(dispatch)->Release();

    EXPECT_EQ(record->StopRecord(), S_OK);
    EXPECT_EQ(record->Release(), 1u);
    EXPECT_EQ(outer.references, 1u);
}

TEST_F(Aggregation, AnAggregatedObjectLocksTheModuleUntilItsInnerUnknownGoes) {
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    factory.Reset();
    EXPECT_EQ(module->CanUnloadNow(), S_FALSE);
    EXPECT_EQ(outer.inner->Release(), 0u);
    outer.inner = nullptr;
    EXPECT_EQ(module->CanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace tavrel::testing
