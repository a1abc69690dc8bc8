// Operators whose operands are both of the wrong type name the left one, whatever order the
// compiler evaluates a call's arguments in.
#include <gtest/gtest.h>

#include "script_run.h"

namespace tavrel::script {
namespace {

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
