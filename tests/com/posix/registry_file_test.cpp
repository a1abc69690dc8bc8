// The registry file's text form: what survives a round trip, case-insensitive names, and the
// limits on how deep and how large keys may be.
#include <gtest/gtest.h>

#include "registry_file.h"

namespace tavrel::testing {
namespace {

TEST(RegistryText, EveryByteOfNamesAndValuesSurvivesARoundTrip) {
    com::RegistryTree tree;
    // Holds what a line-based text form with quotes could trip over: its own quote and backslash,
    // line ends, a tab, a control character and bytes above 0x7F.
    const std::string odd = "quote \" backslash \\ newline \n tab \t del \x7F high \xC3\xA9";
    tree.SetValue("HKEY_CLASSES_ROOT\\A key\\with spaces", "", odd);
    // The value name contains quotes and the data looks like a separator followed by a key header,
    // so a parser that split at the first "=" or "[" would get it wrong.
    tree.SetValue("HKEY_CLASSES_ROOT\\A key\\with spaces", "named \"value\"", "=[x]");
    // A key without values has only its header line to show that it exists.
    tree.CreateKey("HKEY_CLASSES_ROOT\\Empty");

    com::RegistryTree read;
    // Parse returns the problem as text, and an empty text means success.
    ASSERT_EQ(read.Parse(tree.Serialize()), "");
    EXPECT_EQ(read.GetValue("HKEY_CLASSES_ROOT\\A key\\with spaces", ""), odd);
    EXPECT_EQ(read.GetValue("HKEY_CLASSES_ROOT\\A key\\with spaces", "named \"value\""), "=[x]");
    EXPECT_TRUE(read.HasKey("HKEY_CLASSES_ROOT\\Empty"));
    // Writing the parsed tree again gives the same bytes, so reading and saving a file does not
    // alter it by itself.
    EXPECT_EQ(read.Serialize(), tree.Serialize());
}

TEST(RegistryText, KeyAndValueNamesIgnoreCase) {
    com::RegistryTree tree;
    tree.SetValue("HKEY_CLASSES_ROOT\\Tavrel.Record\\CurVer", "Name", "1");
    EXPECT_EQ(tree.GetValue("hkey_classes_root\\TAVREL.RECORD\\curver", "NAME"), "1");
    tree.SetValue("HKEY_CLASSES_ROOT\\TAVREL.record\\CURVER", "name", "2");
    // Still one subkey: the other spelling found the existing key and replaced its value instead
    // of adding a second one.
    EXPECT_EQ(tree.Subkeys("HKEY_CLASSES_ROOT\\Tavrel.Record").size(), 1u);
    EXPECT_EQ(tree.GetValue("HKEY_CLASSES_ROOT\\Tavrel.Record\\CurVer", "Name"), "2");
}

TEST(RegistryText, DeletingAKeyTakesItsSubkeysButNotItsNeighbours) {
    com::RegistryTree tree;
    tree.CreateKey("HKEY_CLASSES_ROOT\\A\\B\\C");
    // AB and A.B begin with "A" but are not below it. In byte order both sort between "A" and
    // "A\B", so a deletion that compared only the prefix, or stopped at the first key that is not
    // a subkey, would go wrong here.
    tree.CreateKey("HKEY_CLASSES_ROOT\\AB");
    tree.CreateKey("HKEY_CLASSES_ROOT\\A.B");
    tree.DeleteTree("HKEY_CLASSES_ROOT\\A");
    EXPECT_FALSE(tree.HasKey("HKEY_CLASSES_ROOT\\A\\B\\C"));
    EXPECT_FALSE(tree.HasKey("HKEY_CLASSES_ROOT\\A"));
    EXPECT_TRUE(tree.HasKey("HKEY_CLASSES_ROOT\\AB"));
    EXPECT_TRUE(tree.HasKey("HKEY_CLASSES_ROOT\\A.B"));
}

// "HKEY_CLASSES_ROOT\\name\\name..." with `depth` names of `length` characters.
std::string DeepKey(std::size_t depth, std::size_t length) {
    std::string path = "HKEY_CLASSES_ROOT";
    for (std::size_t i = 0; i < depth; ++i) {
        // The letters run from a to z and start again, so DeepKey(2, 3) gives
        // HKEY_CLASSES_ROOT\aaa\bbb.
        path += "\\" + std::string(length, static_cast<char>('a' + i % 26));
    }
    return path;
}

TEST(RegistryText, KeysWithinTheLimitsParseAndDeeperOrLargerOnesAreRefused) {
    // The limits themselves are allowed: 512 levels and 255 characters parse, one more does not.
    // The root does not count as a level. In the last case the header is only about 90 KB of text
    // (450 x 201 characters), so the size of the text would not give it away.
    const struct {
        std::size_t depth;
        std::size_t length;
        const char* problem;  // empty: parses
    } cases[] = {
        {512, 1, ""},
        {1, 255, ""},
        {513, 1, "line 2: a key nested deeper than 512 levels"},
        {20000, 1, "line 2: a key nested deeper than 512 levels"},
        {1, 256, "line 2: a key name longer than 255 characters"},
        // Each key holds its whole path: 450 levels of 200 characters imply 20 MB of keys.
        {450, 200, "line 2: the keys take more than 16 MiB"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.depth) + " x " + std::to_string(entry.length));
        com::RegistryTree tree;
        const std::string key = DeepKey(entry.depth, entry.length);
        EXPECT_EQ(tree.Parse("TAVREL-REGISTRY 1\n[" + key + "]\n@=\"deep\"\n"), entry.problem);
        if (entry.problem[0] == '\0') {
            EXPECT_EQ(tree.GetValue(key, ""), "deep");
            // Cutting the last name off gives the parent, which the text never lists: parsing a
            // key creates the keys above it too.
            EXPECT_TRUE(tree.HasKey(key.substr(0, key.rfind('\\'))));
        }
    }
}

}  // namespace
}  // namespace tavrel::testing
