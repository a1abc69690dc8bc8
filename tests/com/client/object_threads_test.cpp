// One object called from several threads at once, through its vtable and through Invoke, on a
// real sound server: the module serialises each object's calls, and its reference count stays
// exact. Two objects are driven at the same time, each by its own threads.
#include <array>
#include <string>
#include <thread>
#include <vector>

#include "bstr_holder.h"
#include "client_fixture.h"

namespace tavrel::testing {
namespace {

constexpr int kCycles = 12;

HRESULT Call(IRecord* record, DISPID id, BSTR argument) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = argument;  // borrowed: Invoke does not free its arguments
    DISPPARAMS parameters = {&value, nullptr, argument != nullptr ? 1u : 0u, 0};
    return record->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
}

// Every command once, with a QueryInterface and a Release among them; the first failing
// result, or S_OK.
HRESULT VtableCycle(IRecord* record, BSTR key) {
    const HRESULT results[] = {record->StartRecord(key), record->StopRecord(),
                               record->PlayRecord(key),  record->PausePlay(),
                               record->ResumePlay(),     record->StopPlay()};
    IDispatch* dispatch = nullptr;
    HRESULT hr = record->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (SUCCEEDED(hr)) {
        dispatch->Release();
    }
    for (const HRESULT result : results) {
        hr = FAILED(hr) ? hr : result;
    }
    return hr;
}

HRESULT InvokeCycle(IRecord* record, BSTR key) {
    // StartRecord, StopRecord, PlayRecord, PausePlay, ResumePlay, StopPlay.
    const HRESULT results[] = {Call(record, 1, key),     Call(record, 2, nullptr),
                               Call(record, 4, key),     Call(record, 5, nullptr),
                               Call(record, 7, nullptr), Call(record, 6, nullptr)};
    record->AddRef();
    record->Release();
    for (const HRESULT result : results) {
        if (FAILED(result)) {
            return result;
        }
    }
    return S_OK;
}

using ObjectThreads = RegisteredModuleTest;

TEST_F(ObjectThreads, CallsOfOneObjectFromManyThreadsAreSerialised) {
    std::array<IRecord*, 2> records{Create<IRecord>(IID_IRecord), Create<IRecord>(IID_IRecord)};
    ASSERT_NE(records[0], nullptr);
    ASSERT_NE(records[1], nullptr);

    struct Worker {
        std::size_t record;
        bool late;
        std::u16string key;
        HRESULT result = S_OK;
    };
    std::vector<Worker> workers = {{0, false, u"a0"}, {0, false, u"a1"}, {0, true, u"a2"},
                                   {1, false, u"b0"}, {1, true, u"b1"},  {1, true, u"b2"}};
    std::vector<std::thread> threads;
    for (Worker& worker : workers) {
        threads.emplace_back([&records, &worker] {
            const Bstr key(worker.key);
            IRecord* record = records[worker.record];
            for (int cycle = 0; cycle < kCycles && SUCCEEDED(worker.result); ++cycle) {
                worker.result = worker.late ? InvokeCycle(record, key) : VtableCycle(record, key);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const Worker& worker : workers) {
        EXPECT_EQ(worker.result, S_OK)
            << "thread with key " << std::string(worker.key.begin(), worker.key.end());
    }
    for (IRecord* record : records) {
        EXPECT_EQ(record->Release(), 0u) << "no reference was lost or gained";
    }
}

}  // namespace
}  // namespace tavrel::testing
