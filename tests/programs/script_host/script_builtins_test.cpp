// The built-in functions' table: each takes the number of arguments VBScript's takes, found in
// any case, and a call with another number is error 450 naming the function.
#include <gtest/gtest.h>

#include "script_builtins.h"
#include "script_run.h"

namespace tavrel::script {
namespace {

TEST(ScriptBuiltins, EachFunctionTakesItsNumberOfArguments) {
    const struct {
        const char* name;
        std::size_t minimum;
        std::size_t maximum;
    } functions[] = {
        {"CreateObject", 1, 2}, {"CStr", 1, 1},     {"CLng", 1, 1},     {"CInt", 1, 1},
        {"CDbl", 1, 1},         {"CBool", 1, 1},    {"Hex", 1, 1},      {"Len", 1, 1},
        {"UCase", 1, 1},        {"LCase", 1, 1},    {"IsObject", 1, 1}, {"IsEmpty", 1, 1},
        {"IsNull", 1, 1},       {"TypeName", 1, 1}, {"Timer", 0, 0},
    };
    const auto call = [](const std::string& name, std::size_t count) {
        std::string arguments;
        for (std::size_t i = 0; i < count; ++i) {
            arguments += (i == 0 ? "" : ", ") + std::string("1");
        }
        return "On Error Resume Next\nx = " + name + "(" + arguments +
               ")\nWScript.Echo Err.Number\nOn Error GoTo 0\nx = " + name + "(" + arguments + ")\n";
    };
    for (const auto& function : functions) {
        EXPECT_NE(FindBuiltinFunction(function.name), nullptr) << function.name;
        for (std::size_t count = 0; count <= function.maximum + 1; ++count) {
            const Outcome outcome = RunScript(call(function.name, count));
            const bool fits = count >= function.minimum && count <= function.maximum;
            if (fits) {
                EXPECT_NE(outcome.out, "450\n") << function.name << " " << count;
            } else {
                EXPECT_EQ(outcome.out, "450\n") << function.name << " " << count;
                EXPECT_NE(outcome.err.find(
                              "(5, 1) Microsoft VBScript runtime error: Wrong number of arguments "
                              "or invalid property assignment: '" +
                              std::string(function.name) + "'"),
                          std::string::npos)
                    << outcome.err;
            }
        }
    }
    EXPECT_NE(FindBuiltinFunction("TYPENAME"), nullptr);
    EXPECT_NE(FindBuiltinFunction("typename"), nullptr);
    for (const char* other : {"Err", "WScript", "Echo", "Type", "TypeNames", ""}) {
        EXPECT_EQ(FindBuiltinFunction(other), nullptr) << other;
    }
}

// As for every call, the arguments are computed first: an error there creates nothing.
TEST(ScriptBuiltins, CreateObjectEvaluatesItsServerArgumentFirst) {
    int created = 0;
    const Outcome outcome = RunScript(
        "On Error Resume Next\nx = CreateObject(\"A.B\", 1 / 0)\nWScript.Echo Err.Number\n", {},
        [&created](const std::string& progId, IDispatch** object, std::string&) {
            created += progId == "A.B" ? 1 : 100;
            *object = nullptr;
            return REGDB_E_CLASSNOTREG;
        });
    EXPECT_EQ(outcome.out, "11\n") << outcome.err;
    EXPECT_EQ(created, 0);
}

}  // namespace
}  // namespace tavrel::script
