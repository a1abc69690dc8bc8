// Contract tests run against the real server module, loaded as a client loads it, with a
// registry of their own. Each test gets a freshly loaded module and must leave it unloadable.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "com_platform.h"
#include "server_module.h"
#include "tavrel_idl.h"

namespace tavrel::testing {

// Owns one reference.
template <class Interface>
class Ref {
  public:
    Ref() = default;
    ~Ref() { Reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Interface* get() const { return m_p; }
    Interface* operator->() const { return m_p; }
    void** Out() {
        Reset();
        return reinterpret_cast<void**>(&m_p);
    }
    void Reset() {
        if (m_p != nullptr) {
            m_p->Release();
            m_p = nullptr;
        }
    }

  private:
    Interface* m_p = nullptr;
};

// UTF-16 text as the platform's OLECHAR strings, for member names.
class OleText {
  public:
    explicit OleText(std::u16string text) : m_text(std::move(text)) {}
    LPOLESTR get() { return reinterpret_cast<LPOLESTR>(m_text.data()); }

  private:
    std::u16string m_text;
};

// A VARIANT cleared when it goes.
class Variant {
  public:
    Variant() { VariantInit(&m_value); }
    ~Variant() { VariantClear(&m_value); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    static void Text(VARIANT& v, const std::u16string& text) {
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                      static_cast<UINT>(text.size()));
    }
    VARIANT* get() { return &m_value; }

  private:
    VARIANT m_value;
};

// A non-null value that no call writes, to see that an out pointer was cleared.
inline void* const kUntouched = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x5A5A5A50));

class ContractTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        module = ServerModule::Load(BuiltModulePath(), error);
        ASSERT_NE(module, nullptr) << error;
    }
    void TearDown() override {
        if (module != nullptr) {
            EXPECT_EQ(module->CanUnloadNow(), S_OK) << "the test left a reference or a lock";
        }
        module.reset();
    }

    void GetFactory(Ref<IClassFactory>& factory) {
        ASSERT_EQ(module->GetClassObject(CLSID_Record, IID_IClassFactory, factory.Out()), S_OK);
    }

    template <class Interface>
    void Create(REFIID iid, Ref<Interface>& object) {
        Ref<IClassFactory> factory;
        GetFactory(factory);
        ASSERT_EQ(factory->CreateInstance(nullptr, iid, object.Out()), S_OK);
    }

    PrivateRegistry registry;
    std::unique_ptr<ServerModule> module;
};

}  // namespace tavrel::testing
