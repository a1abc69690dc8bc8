// The logical operators with Null and Empty; operators whose operands are both of the wrong type
// name the left one, whatever order the compiler evaluates a call's arguments in.
#include <gtest/gtest.h>

#include "script_run.h"

namespace tavrel::script {
namespace {

// Null decides nothing: And with zero is zero, Or with a value other than zero that value, Imp is
// (Not x) Or y; a result keeps the other operand's subtype, Empty being the Integer 0.
TEST(ScriptOperators, LogicWithNullAndEmpty) {
    const struct {
        const char* expression;
        const char* shown;  // TypeName and value
    } cases[] = {
        {"True Imp Null", "Null "},
        {"False Imp Null", "Boolean True"},
        {"Null Imp True", "Boolean True"},
        {"Null Imp False", "Null "},
        {"Null Imp Null", "Null "},
        {"0 Imp Null", "Integer -1"},
        {"5 Imp Null", "Integer -6"},
        {"Null Imp -1", "Integer -1"},
        {"Null Imp 5", "Integer 5"},
        {"CLng(0) Imp Null", "Long -1"},
        {"0.4 Imp Null", "Long -1"},
        {"Empty Imp Null", "Integer -1"},
        {"Null Imp Empty", "Null "},
        {"True And Null", "Null "},
        {"False And Null", "Boolean False"},
        {"Null And False", "Boolean False"},
        {"Null And 0", "Integer 0"},
        {"Null And 6", "Null "},
        {"Empty And Null", "Integer 0"},
        {"True Or Null", "Boolean True"},
        {"Null Or False", "Null "},
        {"Null Or -1", "Integer -1"},
        {"Null Or 5", "Integer 5"},
        {"Empty Or Null", "Null "},
        {"True Xor Null", "Null "},
        {"Null Eqv False", "Null "},
        {"Not Null", "Null "},
        {"Not Empty", "Integer -1"},
        {"Empty Imp Empty", "Integer -1"},
        {"Empty Eqv 5", "Integer -6"},
        {"True And Empty", "Integer 0"},
        {"\"-1\" Or Null", "Long -1"},
        {"Null And \"0\"", "Long 0"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(std::string("x = ") + entry.expression +
                                          "\nWScript.Echo TypeName(x) & \" \" & x\n");
        EXPECT_EQ(outcome.out, std::string(entry.shown) + "\n")
            << entry.expression << ": " << outcome.err;
    }
    for (const char* expression : {"\"a\" Imp Null", "Null Xor \"a\"", "Null And \"a\""}) {
        const Outcome outcome = RunScript(std::string("x = ") + expression + "\n");
        EXPECT_NE(outcome.err.find("Type mismatch"), std::string::npos) << expression;
    }
}

TEST(ScriptOperators, WhenBothOperandsAreNoNumbersTheErrorNamesTheLeft) {
    for (const char* op : {"*", "/", "\\", "Mod", "^", "-", "And", "Or"}) {
        const std::string expression = std::string("s ") + op + " t";
        const Outcome outcome = RunScript("s = \"a\" : t = \"b\"\nx = " + expression + "\n");
        EXPECT_NE(outcome.err.find("(2, 1) Microsoft VBScript runtime error: Type mismatch: 's'"),
                  std::string::npos)
            << expression << ": " << outcome.err;
    }
}

}  // namespace
}  // namespace tavrel::script
