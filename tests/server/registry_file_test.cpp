// The registry file's text form: what survives a round trip, and case-insensitive names.
#include <gtest/gtest.h>

#include "registry_file.h"

namespace tavrel::testing {
namespace {

TEST(RegistryText, EveryByteOfNamesAndValuesSurvivesARoundTrip) {
    com::RegistryTree tree;
    const std::string odd = "quote \" backslash \\ newline \n tab \t del \x7F high \xC3\xA9";
    tree.SetValue("HKEY_CLASSES_ROOT\\A key\\with spaces", "", odd);
    tree.SetValue("HKEY_CLASSES_ROOT\\A key\\with spaces", "named \"value\"", "=[x]");
    tree.CreateKey("HKEY_CLASSES_ROOT\\Empty");

    com::RegistryTree read;
    ASSERT_EQ(read.Parse(tree.Serialize()), "");
    EXPECT_EQ(read.GetValue("HKEY_CLASSES_ROOT\\A key\\with spaces", ""), odd);
    EXPECT_EQ(read.GetValue("HKEY_CLASSES_ROOT\\A key\\with spaces", "named \"value\""), "=[x]");
    EXPECT_TRUE(read.HasKey("HKEY_CLASSES_ROOT\\Empty"));
    EXPECT_EQ(read.Serialize(), tree.Serialize());
}

TEST(RegistryText, KeyAndValueNamesIgnoreCase) {
    com::RegistryTree tree;
    tree.SetValue("HKEY_CLASSES_ROOT\\Tavrel.Record\\CurVer", "Name", "1");
    EXPECT_EQ(tree.GetValue("hkey_classes_root\\TAVREL.RECORD\\curver", "NAME"), "1");
    tree.SetValue("HKEY_CLASSES_ROOT\\TAVREL.record\\CURVER", "name", "2");
    EXPECT_EQ(tree.Subkeys("HKEY_CLASSES_ROOT\\Tavrel.Record").size(), 1u);
    EXPECT_EQ(tree.GetValue("HKEY_CLASSES_ROOT\\Tavrel.Record\\CurVer", "Name"), "2");
}

TEST(RegistryText, DeletingAKeyTakesItsSubkeysButNotItsNeighbours) {
    com::RegistryTree tree;
    tree.CreateKey("HKEY_CLASSES_ROOT\\A\\B\\C");
    tree.CreateKey("HKEY_CLASSES_ROOT\\AB");
    tree.CreateKey("HKEY_CLASSES_ROOT\\A.B");
    tree.DeleteTree("HKEY_CLASSES_ROOT\\A");
    EXPECT_FALSE(tree.HasKey("HKEY_CLASSES_ROOT\\A\\B\\C"));
    EXPECT_FALSE(tree.HasKey("HKEY_CLASSES_ROOT\\A"));
    EXPECT_TRUE(tree.HasKey("HKEY_CLASSES_ROOT\\AB"));
    EXPECT_TRUE(tree.HasKey("HKEY_CLASSES_ROOT\\A.B"));
}

}  // namespace
}  // namespace tavrel::testing
