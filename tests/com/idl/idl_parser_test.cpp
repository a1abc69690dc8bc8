// The generator's reading of the interface description: the real file as the type library
// needs it, and a clear error with the place for anything outside the understood subset.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "file_bytes.h"
#include "idl_parser.h"

namespace tavrel::idl {
namespace {

// The text comes from the file that the build names in TAVREL_IDL_FILE, so a change to a method,
// its order, id, help string or uuid there has to be made here as well.
TEST(IdlParser, ReadsTheProjectsInterfaceDescription) {
    const Description d = Parse(tavrel::testing::ReadFileText(TAVREL_IDL_FILE), "tavrel.idl");
    // The size checks are ASSERTs because the lines after them index the vectors; an EXPECT would
    // carry on and read past the end.
    ASSERT_EQ(d.interfaces.size(), 1u);
    const Interface& record = d.interfaces[0];
    EXPECT_EQ(record.name, "IRecord");
    EXPECT_EQ(record.uuid, "991A89C6-295D-4848-80B6-154A316EEAC1");
    EXPECT_EQ(record.helpString, "IRecord Interface");
    const char* const names[] = {"StartRecord", "StopRecord", "SaveRecord", "PlayRecord",
                                 "PausePlay",   "StopPlay",   "ResumePlay"};
    ASSERT_EQ(record.methods.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(record.methods[i].name, names[i]);
        // The ids follow the order of declaration and start at 1: StartRecord at index 0 has id 1,
        // ResumePlay at index 6 has id 7.
        EXPECT_EQ(record.methods[i].id, static_cast<int>(i) + 1);
        EXPECT_EQ(record.methods[i].helpString, std::string("method ") + names[i]);
    }
    EXPECT_EQ(record.methods[0].parameters[0].name, "key");
    EXPECT_EQ(record.methods[2].parameters[0].name, "defaultFilename");
    EXPECT_TRUE(record.methods[1].parameters.empty());
    EXPECT_EQ(d.library.name, "TAVRELLib");
    EXPECT_EQ(d.library.helpString, "Tavrel 1.0 Type Library");
    EXPECT_EQ(d.library.majorVersion, 1);
    EXPECT_EQ(d.library.minorVersion, 0);
    ASSERT_EQ(d.library.coclasses.size(), 1u);
    EXPECT_EQ(d.library.coclasses[0].name, "Record");
    EXPECT_EQ(d.library.coclasses[0].helpString, "Record Class");
    EXPECT_TRUE(d.library.coclasses[0].interfaces[0].isDefault);
}

TEST(IdlParser, RefusesWhatItDoesNotUnderstandWithThePlace) {
    const std::string header =
        "[object, uuid(991A89C6-295D-4848-80B6-154A316EEAC1), dual, oleautomation]\n"
        "interface IRecord : IDispatch {\n";
    const std::string library =
        "};\n[uuid(F2634ADF-27B1-4925-9855-68BD55F63BA0), version(1.0)]\n"
        "library L { coclass C [uuid(08900676-8FC6-4038-B328-299025EF4773)] };";
    // A library that is complete, so in the cases that use it the only thing to object to is the
    // text before it.
    const std::string good_library =
        "};\n[uuid(F2634ADF-27B1-4925-9855-68BD55F63BA0), version(1.0)]\n"
        "library L { [uuid(08900676-8FC6-4038-B328-299025EF4773)] coclass C { [default] "
        "interface IRecord; }; };";
    // Lines and columns count from 1. In "[id(1), propget]" the attribute starts at the ninth
    // character, hence 3:9; in "[id(1)] HRESULT A([in] LONG n)" the type starts at the 24th, hence
    // 3:24. Adding a character to a case moves its expected place.
    const struct {
        std::string text;
        // Searched for as a part of the error text, so a case may leave out the place and give
        // only the words that matter.
        const char* message;
    } cases[] = {
        {header + "[id(1), propget] HRESULT A();\n" + good_library,
         "3:9: error: attribute 'propget'"},
        {header + "[id(1)] HRESULT A([in] LONG n);\n" + good_library,
         "3:24: error: parameter type 'LONG'"},
        {header + "[id(1)] HRESULT A([out] BSTR* s);\n" + good_library, "error: attribute 'out'"},
        {header + "[id(1)] HRESULT A(BSTR s);\n" + good_library, "error: parameters must be [in]"},
        {header + "HRESULT A();\n" + good_library, "3:1: error: every method needs an id"},
        {header + "[id(1)] HRESULT A(); [id(1)] HRESULT B();\n" + good_library,
         "id(1) is used twice"},
        {header + "[id(1)] long A();\n" + good_library, "methods must return HRESULT"},
        {header +
             "[id(1)] HRESULT A([in] BSTR a, [in] BSTR b, [in] BSTR c, [in] BSTR d, [in] BSTR "
             "e, [in] BSTR f, [in] BSTR g, [in] BSTR h, [in] BSTR i);\n" +
             good_library,
         "more than 8 parameters"},
        {"[object, uuid(991A89C6-295D-4848-80B6-154A316EEAC1), dual, oleautomation]\n"
         "interface IRecord : IUnknown {\n" +
             good_library,
         "2:21: error: interfaces must derive from IDispatch"},
        {"import \"unknwn.idl\";\n", "1:8: error: cannot import \"unknwn.idl\""},
        {header + "[id(1)] HRESULT A();\n" + library,
         "6:13: error: a uuid attribute is required here"},
        {header + "[id(1)] HRESULT A();\n};\n[uuid(F2634ADF-27B1-4925-9855-68BD55F63BA0), "
                  "version(1.0)]\nlibrary L { [uuid(08900676-8FC6-4038-B328-299025EF4773)] "
                  "coclass C { interface IOther; }; };",
         "interface 'IOther' is not defined"},
        {header + "[id(1)] HRESULT A(); @\n" + good_library,
         "3:22: error: unexpected character '@'"},
        {header + "/* never closed\n", "3:1: error: unterminated comment"},
        {"[object, uuid(nonsense), dual, oleautomation] interface X : IDispatch {};",
         "1:10: error: malformed uuid"},
        {header + "[id(1)] HRESULT A();\n};", "error: the IDL file declares no library"},
    };
    for (const auto& entry : cases) {
        try {
            Parse(entry.text, "test.idl");
            // Reached only when Parse threw nothing. ADD_FAILURE records the failure and lets the
            // loop go on, so one accepted text does not hide the others.
            ADD_FAILURE() << "accepted: " << entry.text;
        } catch (const ParseError& error) {
            EXPECT_NE(std::string(error.what()).find(entry.message), std::string::npos)
                << error.what() << "\n  expected: " << entry.message;
            // rfind with position 0 can match only at the very start, so this asks that every
            // message begins with the file name handed to Parse.
            EXPECT_EQ(std::string(error.what()).rfind("test.idl:", 0), 0u) << error.what();
        }
    }
}

}  // namespace
}  // namespace tavrel::idl
