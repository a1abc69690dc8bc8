// Clients of libtavrel-client.so: a registry of the test's own in which the built module is
// registered, and small owners for what the tests hold.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "server_module.h"
#include "tavrel/client.h"
#include "tavrel_idl.h"

namespace tavrel::testing {

// Registers the built module into a private registry, as tavrel-regsvr would, and leaves it
// loaded by nothing but the client library.
class RegisteredModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        auto server = ServerModule::Load(BuiltModulePath(), error);
        ASSERT_NE(server, nullptr) << error;
        ASSERT_EQ(server->RegisterServer(), S_OK);
    }
    void TearDown() override { TavrelFreeUnusedLibraries(); }

    // A new object of the registered class, or a failed test.
    template <class Interface>
    Interface* Create(REFIID iid) {
        void* object = nullptr;
        char why[512] = "";
        const HRESULT hr = TavrelCreateObject("Tavrel.Record", iid, &object, why, sizeof why);
        EXPECT_EQ(hr, S_OK) << why;
        return static_cast<Interface*>(object);
    }

    PrivateRegistry registry;
};

}  // namespace tavrel::testing
