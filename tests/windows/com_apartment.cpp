// The test program's thread is a single-threaded apartment, as an automation client's is:
// registration creates the platform's registrar through COM.
#include <gtest/gtest.h>

#include "com_platform.h"

namespace {

class ComApartment final : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ComApartment);

}  // namespace
