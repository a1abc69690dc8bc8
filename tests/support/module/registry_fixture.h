// The real module registering into a registry file of the test's own, with helpers to read
// the file back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "contract_fixture.h"
#include "file_bytes.h"
#include "guid_text.h"
#include "registry_file.h"

namespace tavrel::testing {

inline const std::string kRoot = "HKEY_CLASSES_ROOT\\";

inline std::string ClassKey() {
    return kRoot + "CLSID\\" + com::GuidToString(CLSID_Record);
}
inline std::string LibraryKey() {
    return kRoot + "TypeLib\\" + com::GuidToString(LIBID_TAVRELLib);
}
inline std::string InterfaceKey() {
    return kRoot + "Interface\\" + com::GuidToString(IID_IRecord);
}

inline std::string RegistryPath() {
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/tavrel/registry";
}

// The registry file as a tree; fails the test when it does not parse.
inline com::RegistryTree ReadRegistry() {
    com::RegistryTree tree;
    const std::string problem = tree.Parse(tavrel::testing::ReadFileText(RegistryPath()));
    EXPECT_EQ(problem, "");
    return tree;
}

}  // namespace tavrel::testing
