// Late binding reaches the component's methods with the arguments converted, exactly as vtable
// calls do: the component on scripted devices, in this process, with the type library
// registered from this program's own copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "atl.h"
#include "bstr_holder.h"
#include "module_instance.h"
#include "record.h"
#include "scripted_device.h"
#include "server_module.h"
#include "tavrel_idl_typelib.h"
#include "text_conversion.h"

namespace tavrel::testing {
namespace {

class InProcessDispatch : public ::testing::Test {
  protected:
    void SetUp() override {
        instance.path = std::filesystem::canonical("/proc/self/exe").string();
        instance.typeLibrary = &generated::TypeLibrary_TAVRELLib();
        com::AttachModuleInstance(&instance);
        atl::g_module.Init(nullptr, &instance, &LIBID_TAVRELLib);
        const std::u16string path = com::Utf16FromUtf8(instance.path);
        ITypeLib* library = nullptr;
        ASSERT_EQ(LoadTypeLib(path.c_str(), &library), S_OK);
        ASSERT_EQ(RegisterTypeLib(library, path.c_str(), u"/"), S_OK);
        library->Release();
    }
    void TearDown() override {
        EXPECT_EQ(atl::g_module.GetLockCount(), 0);
        atl::g_module.Term();
        com::DetachModuleInstance(&instance);
    }

    // A new component object; the caller releases it.
    IDispatch* Create() {
        IDispatch* dispatch = nullptr;
        EXPECT_EQ((atl::CComCreator<atl::CComObject<CRecord>>::CreateInstance(
                      nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch))),
                  S_OK);
        return dispatch;
    }

    static CRecord& Component(IDispatch* dispatch) {
        return *static_cast<CRecord*>(static_cast<IRecord*>(dispatch));
    }

    static HRESULT Call(IDispatch* dispatch, DISPID id, VARIANT* argument) {
        DISPPARAMS params = {argument, nullptr, argument != nullptr ? 1u : 0u, 0};
        return dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                                nullptr);
    }

    PrivateRegistry registry;
    ScopedScriptedDevices devices;
    DeviceScript& script = devices.script();
    TavrelModuleInstance instance;
};

TEST_F(InProcessDispatch, PlayRecordByDispidPlaysAsTheVtableCallDoes) {
    std::vector<std::string> callsOf[2];
    for (int late = 0; late < 2; ++late) {
        script.calls.clear();
        IDispatch* dispatch = Create();
        IRecord* record = static_cast<IRecord*>(dispatch);
        Bstr key(u"tone");
        record->StartRecord(key);
        script.Capture({1, 0, 2, 0, 3, 0});
        record->StopRecord();
        if (late == 1) {
            VARIANT argument;
            argument.vt = VT_BSTR;
            argument.bstrVal = key;
            EXPECT_EQ(Call(dispatch, 4, &argument), S_OK);
        } else {
            EXPECT_EQ(record->PlayRecord(key), S_OK);
        }
        EXPECT_EQ(script.outputLength, 6u);
        callsOf[late] = script.calls;
        dispatch->Release();
    }
    EXPECT_EQ(callsOf[1], callsOf[0]);
}

TEST_F(InProcessDispatch, ArgumentsArriveAsTheirText) {
    const struct {
        VARTYPE vt;
        double number;
        const char* key;
    } cases[] = {{VT_I2, -3, "-3"},
                 {VT_I4, 70000, "70000"},
                 {VT_R8, 2.5, "2.5"},
                 {VT_R8, 1e20, "1E+20"},
                 {VT_BOOL, -1, "-1"}};
    for (const auto& entry : cases) {
        IDispatch* dispatch = Create();
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = entry.vt;
        if (entry.vt == VT_I2) {
            argument.iVal = static_cast<SHORT>(entry.number);
        } else if (entry.vt == VT_I4) {
            argument.lVal = static_cast<LONG>(entry.number);
        } else if (entry.vt == VT_BOOL) {
            argument.boolVal = VARIANT_TRUE;
        } else {
            argument.dblVal = entry.number;
        }
        EXPECT_EQ(Call(dispatch, 1, &argument), S_OK);
        EXPECT_EQ(Call(dispatch, 2, nullptr), S_OK);
        EXPECT_EQ(Component(dispatch).LastKey(), entry.key);
        dispatch->Release();
    }
}

TEST_F(InProcessDispatch, ConcurrentFirstLateBoundCallsLoadTheTypeInformationOnce) {
    constexpr int kThreads = 8;
    std::vector<IDispatch*> objects;
    for (int i = 0; i < kThreads; ++i) {
        objects.push_back(Create());
    }
    std::vector<HRESULT> results(kThreads, E_FAIL);
    std::vector<ITypeInfo*> infos(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        threads.emplace_back([&, i] {
            std::u16string name = u"ResumePlay";
            LPOLESTR names[] = {reinterpret_cast<LPOLESTR>(name.data())};
            DISPID id = 0;
            results[i] = objects[i]->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
            objects[i]->GetTypeInfo(0, 0, &infos[i]);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(results[i], S_OK);
        EXPECT_EQ(infos[i], infos[0]) << "one type information for the module";
        if (infos[i] != nullptr) {
            infos[i]->Release();
        }
        objects[i]->Release();
    }
}

TEST_F(InProcessDispatch, AnEmptyArgumentIsAnEmptyKey) {
    IDispatch* dispatch = Create();
    VARIANT argument;
    VariantInit(&argument);
    EXPECT_EQ(Call(dispatch, 1, &argument), S_OK);
    EXPECT_EQ(Call(dispatch, 2, nullptr), S_OK);
    EXPECT_TRUE(Component(dispatch).Clips().empty());
    EXPECT_EQ(script.Count("in.Open"), 0);
    dispatch->Release();
}

}  // namespace
}  // namespace tavrel::testing
