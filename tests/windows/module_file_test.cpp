// Tavrel.DLL as a file: its entry points by ordinal, and its resources (registry script, type
// library, project name, version block), all in Chinese (Taiwan), language 1028.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "com_platform.h"
#include "server_module.h"
#include "tavrel_version.h"

namespace tavrel::testing {
namespace {

// Two steps, because ## does not expand its operand: the outer macro first turns
// TAVREL_VERSION_TEXT into its literal, then the inner one puts the L in front.
#define TAVREL_WIDE_TEXT(text) L##text
#define TAVREL_WIDE(text) TAVREL_WIDE_TEXT(text)

// Primary language 4 with sublanguage 1 in the bits above the tenth: (1 << 10) | 4 = 1028.
constexpr WORD kChineseTaiwan = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL);

// Loads the built module anew for each test, so that its exports and resources are read through
// the platform's loader. Handles and pointers taken from the module hold until TearDown frees it.
class ModuleFile : public ::testing::Test {
  protected:
    void SetUp() override {
        path = BuiltModulePath();
        module = LoadLibraryA(path.c_str());
        ASSERT_NE(module, nullptr) << path << ": error " << GetLastError();
    }
    // Runs even when the assertion in SetUp failed, hence the check for null.
    void TearDown() override {
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }

    // The bytes of a resource, in the language it is stored in.
    std::string ResourceBytes(const char* type, const char* name) {
        HRSRC found = FindResourceExA(module, type, name, kChineseTaiwan);
        if (found == nullptr) {
            ADD_FAILURE() << "no resource of language 1028";
            return {};
        }
        // The pointer leads into the loaded module and needs no release. The bytes are copied with
        // their stated size, since a binary resource may hold zeros.
        const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        return std::string(data, SizeofResource(module, found));
    }

    std::string path;
    HMODULE module = nullptr;
};

// EnumResourceLanguagesA hands its last argument through as a number, here the address of the
// caller's set. Returning TRUE asks for the next language.
BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR into) {
    reinterpret_cast<std::set<WORD>*>(into)->insert(language);
    return TRUE;
}

// The four entry points keep their ordinals; DllInstall is exported by name, and the ordinal the
// linker gives every export of a PE file is the next one. Nothing else is exported.
TEST_F(ModuleFile, EntryPointsHaveTheOrdinalsOneToFourAndDllInstallFollows) {
    // In ordinal order: the loop below looks up ordinal n as names[n - 1].
    const char* const names[] = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                 "DllUnregisterServer"};
    for (WORD ordinal = 1; ordinal <= 4; ++ordinal) {
        const FARPROC byName = GetProcAddress(module, names[ordinal - 1]);
        ASSERT_NE(byName, nullptr) << names[ordinal - 1];
        // Looking up by number and by name must lead to the same address, which ties each ordinal
        // to its function.
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)), byName) << ordinal;
    }
    const FARPROC install = GetProcAddress(module, "DllInstall");
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(5)), install);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(6)), nullptr);
}

TEST_F(ModuleFile, EveryResourceIsStoredInChineseTaiwanOnly) {
    // Strings are stored in blocks of 16, numbered from 1: 100 / 16 + 1 = 7, the block of strings
    // 96 to 111.
    const struct {
        const char* type;
        const char* name;
    } resources[] = {
        {"REGISTRY", MAKEINTRESOURCEA(101)},
        {"TYPELIB", MAKEINTRESOURCEA(1)},
        {RT_STRING, MAKEINTRESOURCEA(100 / 16 + 1)},  // the block holding string 100
        {RT_VERSION, MAKEINTRESOURCEA(1)},
    };
    for (const auto& resource : resources) {
        std::set<WORD> languages;
        EnumResourceLanguagesA(module, resource.type, resource.name, CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        // Comparing whole sets catches an additional language and also a missing resource, which
        // leaves the set empty. The message prints the type only when it is text, as a standard
        // type is a number in a pointer's place.
        EXPECT_EQ(languages, std::set<WORD>{kChineseTaiwan})
            << (IS_INTRESOURCE(resource.type) ? "standard type" : resource.type);
    }
}

TEST_F(ModuleFile, RegistryScriptIsAnsiTextWithCrlfLineEnds) {
    const std::string script = ResourceBytes("REGISTRY", MAKEINTRESOURCEA(101));
    ASSERT_FALSE(script.empty());
    // With position 0, rfind tries the start of the text and nowhere else, so this is a prefix
    // test.
    EXPECT_EQ(script.rfind("HKCR\r\n{\r\n", 0), 0u);
    for (std::size_t i = 0; i < script.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(script[i]);
        // Tab, CR, LF and printable ASCII pass; a byte of 0x80 or above fails, so the script reads
        // the same in every ANSI code page that extends ASCII.
        EXPECT_TRUE(c == '\t' || c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F))
            << "byte " << int{c} << " at " << i;
        // The two checks work in opposite directions: LF needs a CR before it, and CR needs an LF
        // after it.
        if (c == '\n') {
            EXPECT_TRUE(i > 0 && script[i - 1] == '\r') << "bare LF at " << i;
        }
        if (c == '\r') {
            EXPECT_TRUE(i + 1 < script.size() && script[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    EXPECT_EQ(script.substr(script.size() - 3), "}\r\n");
    // The GUIDs as the registry writes them: upper case, in braces.
    EXPECT_NE(script.find("{08900676-8FC6-4038-B328-299025EF4773}"), std::string::npos);
    EXPECT_NE(script.find("{F2634ADF-27B1-4925-9855-68BD55F63BA0}"), std::string::npos);
}

TEST_F(ModuleFile, StringOneHundredIsTheProjectName) {
    char text[64] = {};
    // LoadStringA returns the number of characters without the final NUL, and 0 when the string is
    // missing.
    ASSERT_GT(LoadStringA(module, 100, text, sizeof text), 0);
    EXPECT_STREQ(text, "Tavrel");
}

// The (key, value) pairs of the one string table of a version resource, in stored order.
std::vector<std::pair<std::wstring, std::wstring>> VersionStrings(const std::string& block,
                                                                  std::wstring& tableName) {
    // Each node: length, value length, type, key (UTF-16, NUL-ended), padding to 4 bytes,
    // value, padding, children; nodes nest inside their parent's length.
    struct Node {
        // Offsets count from the start of the whole block, not of the node. read sets children
        // equal to value; childrenOf works out where the children begin, because that depends on
        // the unit of the value's length.
        std::size_t begin, end, value, children;
        std::wstring key;
        std::size_t valueChars;
    };
    // Copies the two bytes out, so the position need not be aligned for a WORD. There is no bounds
    // check here: callers keep the position inside the block.
    auto word = [&](std::size_t at) {
        WORD w = 0;
        std::memcpy(&w, block.data() + at, sizeof w);
        return w;
    };
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
    auto align = [](std::size_t at) { return (at + 3) & ~std::size_t{3}; };
    auto read = [&](std::size_t at, std::size_t limit) {
        Node node{};
        node.begin = at;
        // A child that claims more than its parent holds is cut off at the parent's end.
        node.end = std::min(limit, at + word(at));
        node.valueChars = word(at + 2);
        // The three WORDs of the header take 6 bytes, then the key follows. In a node at 0 with
        // the key StringFileInfo, 14 characters end at 34, the NUL at 36, and the value starts at
        // 36.
        std::size_t p = at + 6;
        while (p + 1 < node.end && word(p) != 0) {
            node.key += static_cast<wchar_t>(word(p));
            p += 2;
        }
        node.value = align(p + 2);
        node.children = node.value;
        return node;
    };
    auto childrenOf = [&](const Node& parent, std::size_t valueBytes) {
        std::vector<Node> children;
        for (std::size_t p = align(parent.value + valueBytes); p + 6 <= parent.end;) {
            children.push_back(read(p, parent.end));
            const std::size_t next = align(children.back().end);
            // A node of length 0 would leave the position where it is and repeat forever; the walk
            // ends there instead.
            if (next <= p) {
                break;
            }
            p = next;
        }
        return children;
    };

    std::vector<std::pair<std::wstring, std::wstring>> strings;
    const Node root = read(0, block.size());
    // The root's value is binary, so its length field counts bytes and can be passed on as it is.
    // For the text entries below, the same field counts characters.
    for (const Node& info : childrenOf(root, root.valueChars)) {
        if (info.key != L"StringFileInfo") {
            continue;
        }
        for (const Node& table : childrenOf(info, 0)) {
            tableName = table.key;
            for (const Node& entry : childrenOf(table, 0)) {
                std::wstring value;
                // The stored length may include the final NUL, so copying ends at the first one.
                // An entry without a value gives an empty string.
                for (std::size_t i = 0; i < entry.valueChars; ++i) {
                    const WORD c = word(entry.value + 2 * i);
                    if (c == 0) {
                        break;
                    }
                    value += static_cast<wchar_t>(c);
                }
                strings.emplace_back(entry.key, value);
            }
        }
    }
    return strings;
}

TEST_F(ModuleFile, VersionBlockHoldsEveryEntryInOrder) {
    std::wstring tableName;
    const auto strings = VersionStrings(ResourceBytes(RT_VERSION, MAKEINTRESOURCEA(1)), tableName);
    // The table's name is text of its own, separate from the language the resource is stored
    // under: it says 0409 while the lookup above uses 1028.
    EXPECT_EQ(tableName, L"040904b0");
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"Comments", L""},
        {L"CompanyName", L""},
        {L"FileDescription", L"Tavrel Module"},
        {L"FileVersion", TAVREL_WIDE(TAVREL_VERSION_TEXT)},
        {L"InternalName", L"Tavrel"},
        {L"LegalTrademarks", L""},
        {L"OLESelfRegister", L""},
        {L"OriginalFilename", L"Tavrel.DLL"},
        {L"PrivateBuild", L""},
        {L"ProductName", L"Tavrel Module"},
        {L"ProductVersion", TAVREL_WIDE(TAVREL_VERSION_TEXT)},
        {L"SpecialBuild", L""},
    };
    // Vector equality also checks the count and the order, so an additional, missing or moved
    // entry fails.
    EXPECT_EQ(strings, expected);

    // The fixed part and the translation, read by the platform.
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
    // Size 0 means no version data was found; stopping here keeps the calls below from working on
    // an empty buffer.
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointer that comes back leads into info, so info has to outlive fixed, translation and
    // description.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The project's version, as CMake gives it.
    constexpr DWORD kVersionHigh = (DWORD{TAVREL_VERSION_MAJOR} << 16) | TAVREL_VERSION_MINOR;
    constexpr DWORD kVersionLow = (DWORD{TAVREL_VERSION_PATCH} << 16) | TAVREL_VERSION_TWEAK;
    EXPECT_EQ(fixed->dwFileVersionMS, kVersionHigh);
    EXPECT_EQ(fixed->dwFileVersionLS, kVersionLow);
    EXPECT_EQ(fixed->dwProductVersionMS, kVersionHigh);
    EXPECT_EQ(fixed->dwProductVersionLS, kVersionLow);
    EXPECT_EQ(fixed->dwFileOS, DWORD{VOS__WINDOWS32});
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_DLL});
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes are exactly one pair of language and code page, which makes both reads below
    // valid.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    // 1200 is 0x04B0; after the language 0x0409 it spells the table name 040904b0, which the next
    // query uses in its path.
    EXPECT_EQ(translation[1], 1200);
    char* description = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904b0\\FileDescription",
                               reinterpret_cast<void**>(&description), &length));
    EXPECT_STREQ(description, "Tavrel Module");
}

}  // namespace
}  // namespace tavrel::testing
