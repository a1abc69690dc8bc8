// The script engine in-process: expression semantics, statements, runtime errors, syntax errors
// with their lines, and robustness on malformed scripts.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "script_interpreter.h"
#include "script_syntax.h"

namespace tavrel::script {
namespace {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome RunScript(const std::string& source, std::vector<std::string> arguments = {}) {
    std::ostringstream out;
    std::ostringstream err;
    Block script;
    try {
        script = Parse(source);
    } catch (const SyntaxError& error) {
        return {-1, "", std::to_string(error.position.line) + ":" + std::to_string(error.number)};
    }
    HostContext context{"test.vbs", std::move(arguments), &out, &err,
                        [](const std::string&, IDispatch** object, std::string& explanation) {
                            *object = nullptr;
                            explanation = "no objects here";
                            return CO_E_CLASSSTRING;
                        }};
    Interpreter interpreter(std::move(context));
    const int code = interpreter.Run(script);
    return {code, out.str(), err.str()};
}

TEST(ScriptExpressions, ComputeAsVBScriptDoes) {
    const struct {
        const char* expression;
        const char* printed;
    } cases[] = {
        {"1 + 2", "3"},
        {"\"a\" & 1.5 & True", "a1.5True"},
        {"7 \\ 2", "3"},
        {"7 Mod 3", "1"},
        {"2 ^ 10", "1024"},
        {"-2 ^ 2", "-4"},
        {"1 / 4", "0.25"},
        {"1 / 3", "0.333333333333333"},
        {"2 * 3 + 4", "10"},
        {"2 * (3 + 4)", "14"},
        {"1E+20", "1E+20"},
        {"&HFF", "255"},
        {"&HFFFF", "-1"},
        {"True", "-1"},
        {"Not True", "0"},
        {"\"b\" > \"a\"", "-1"},
        {"1 = 1 And 2 <> 2", "0"},
        {"1 < 2 Or False", "-1"},
        {"True Xor True", "0"},
        {"6 And 3", "2"},
        {"\"5\" + 1", "6"},
        {"\"ab\" + \"cd\"", "abcd"},
        {"CStr(True)", "True"},
        {"CLng(2.5)", "2"},
        {"CLng(3.5)", "4"},
        {"CInt(\"12\")", "12"},
        {"Hex(255)", "FF"},
        {"Hex(-1)", "FFFF"},
        {"Len(\"h\xC3\xA9llo\")", "5"},
        {"UCase(\"abc\")", "ABC"},
        {"TypeName(5)", "Integer"},
        {"TypeName(70000)", "Long"},
        {"TypeName(2.5)", "Double"},
        {"TypeName(\"s\")", "String"},
        {"TypeName(Nothing)", "Nothing"},
        {"TypeName(Empty)", "Empty"},
        {"IsEmpty(undeclared)", "-1"},
        {"IsObject(Nothing)", "-1"},
        {"Err.Number", "0"},
        {"\"8999999999999999\" * \"8999999999999999\"", "8.1E+31"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(std::string("WScript.Echo ") + entry.expression);
        EXPECT_EQ(outcome.out, std::string(entry.printed) + "\n")
            << entry.expression << outcome.err;
        EXPECT_EQ(outcome.code, 0) << entry.expression;
    }
}

TEST(ScriptStatements, ControlFlowVariablesAndQuit) {
    const Outcome outcome = RunScript(
        "Option Explicit\n"
        "Dim i, total : total = 0\n"
        "For i = 1 To 10 Step 3\n"
        "  total = total + i ' 1 + 4 + 7 + 10\n"
        "Next\n"
        "If total = 22 Then\n"
        "  WScript.Echo \"sum\", total\n"
        "ElseIf total > 22 Then\n"
        "  WScript.Echo \"more\"\n"
        "Else\n"
        "  WScript.Echo \"less\"\n"
        "End If\n"
        "If total <> 22 Then WScript.Echo \"no\" Else WScript.Echo \"yes\": WScript.Echo \"and\"\n"
        "Rem a comment\n"
        "WScript.Echo \"joined\", _\n"
        "    \"lines\"\n"
        "WScript.Echo WScript.Arguments.Count, WScript.Arguments(1)\n"
        "WScript.Quit total\n"
        "WScript.Echo \"not reached\"\n",
        {"first", "second"});
    EXPECT_EQ(outcome.out, "sum 22\nyes\nand\njoined lines\n2 second\n");
    EXPECT_EQ(outcome.code, 22);
}

TEST(ScriptErrors, ResumeNextRecordsTheErrorAndGoesOn) {
    const Outcome outcome = RunScript(
        "On Error Resume Next\n"
        "x = 1 / 0\n"
        "WScript.Echo Err.Number, Err.Description\n"
        "Err.Clear\n"
        "Err.Raise 1234, \"here\", \"my own\"\n"
        "WScript.Echo Err.Number, Err.Source, Err.Description\n"
        "Set o = CreateObject(\"No.Such\")\n"
        "WScript.Echo Err.Number, IsEmpty(o)\n"
        "On Error GoTo 0\n"
        "WScript.Echo \"after\", Err\n"
        "y = 1 / 0\n"
        "WScript.Echo \"not reached\"\n");
    EXPECT_EQ(outcome.out, "11 Division by zero\n1234 here my own\n429 -1\nafter 429\n");
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.err.find("test.vbs(11, 1): runtime error 11: Division by zero"),
              std::string::npos)
        << outcome.err;
}

TEST(ScriptErrors, UnhandledErrorsNameTheLineAndWhat) {
    const struct {
        const char* script;
        const char* report;
    } cases[] = {
        {"Option Explicit\nDim a\nb = 1\n",
         "test.vbs(3, 1): runtime error 500: Variable is undefined: 'b'"},
        {"Dim a\nDim a\n", "runtime error 1041: Name redefined: 'a'"},
        {"x = Nothing\n", "runtime error 91"},
        {"Set x = 5\n", "runtime error 424: Object required"},
        {"\n\nx.Method 1\n", "test.vbs(3, 1): runtime error 424: Object required: 'x'"},
        {"WScript.Frob\n",
         "runtime error 438: Object doesn't support this property or method: 'WScript.Frob'"},
        {"x = \"a\" * 2\n", "runtime error 13: Type mismatch"},
        {"Set o = CreateObject(\"No.Such\")\n",
         "runtime error 429: ActiveX component can't create object: 'No.Such' [HRESULT 0x800401F3 "
         "CO_E_CLASSSTRING: Invalid class string.] (no objects here)"},
        {"WScript.Sleep\n", "runtime error 450"},
        {"WScript.Echo WScript.Arguments(3)\n", "runtime error 9"},
        {"Foo 1\n", "runtime error 13: Type mismatch: 'Foo'"},
        {"x = CLng(1E+300)\n", "runtime error 6: Overflow"},
        {"x = 1E+300 \\ 1\n", "runtime error 6: Overflow"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(entry.script);
        EXPECT_EQ(outcome.code, 1) << entry.script;
        EXPECT_NE(outcome.err.find(entry.report), std::string::npos) << entry.script << outcome.err;
    }
}

TEST(ScriptSyntax, ErrorsNameTheLineAndVBScriptsNumber) {
    const struct {
        const char* script;
        const char* where;  // line:number
    } cases[] = {
        {"WScript.Echo \"unterminated\n", "1:1033"},
        {"rec.PlayRecord(1, 2)\n", "1:1044"},
        {"Call\n", "1:1010"},
        {"If x Then\nWScript.Echo 1\n", "3:1012"},
        {"If x\nEnd If\n", "1:1050"},
        {"For i = 1 To 2\n", "2:1019"},
        {"For i = 1\nNext\n", "1:1013"},
        {"x = 1 +\n", "1:1015"},
        {"x = (1\n", "1:1006"},
        {"Dim\n", "1:1010"},
        {"Dim a(3)\n", "1:1025"},
        {"Set = 5\n", "1:1010"},
        {"a.b.\n", "1:1010"},
        {"End If\n", "1:1002"},
        {"Sub Foo\nEnd Sub\n", "1:1002"},
        {"x = 1 y\n", "1:1025"},
        {"x = 12abc\n", "1:1025"},
        {"WScript.Echo 1\nOption Explicit\n", "2:1002"},
        {"On Error GoTo Handler\n", "1:1002"},
        {"x = f(1,,2)\n", "1:1015"},
        {"x = #2024-01-01#\n", "1:1032"},
        {"x = &H\n", "1:1002"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(entry.script);
        EXPECT_EQ(outcome.code, -1) << entry.script;
        EXPECT_EQ(outcome.err, entry.where) << entry.script;
    }
}

TEST(ScriptSyntax, DeepNestingIsAnErrorNotACrash) {
    const Outcome parentheses =
        RunScript("x = " + std::string(5000, '(') + "1" + std::string(5000, ')'));
    EXPECT_EQ(parentheses.err, "1:28");
    std::string blocks;
    for (int i = 0; i < 3000; ++i) {
        blocks += "If True Then\n";
    }
    EXPECT_EQ(RunScript(blocks).code, -1);
    EXPECT_EQ(RunScript("x = " + std::string(5000, '-') + "1").err, "1:28");
}

TEST(ScriptSyntax, EveryPrefixAndMutationOfAScriptParsesOrFailsCleanly) {
    const std::string script =
        "Option Explicit\nDim rec, k : k = \"a\" & 1.5\nOn Error Resume Next\n"
        "Set rec = CreateObject(\"Tavrel.Record\")\nrec.StartRecord k\nrec.StopRecord()\n"
        "If Err.Number <> 0 Then WScript.Quit 1 Else WScript.Echo \"ok\"\n"
        "For i = 1 To 3 Step 2 : Call rec.PlayRecord(k) : Next\n"
        "If Not (1 < 2 And &H10 >= 3) Then\n  x = -2 ^ 2 Mod 3 \\ 1\nElseIf x Then\nElse\nEnd If\n"
        "WScript.Echo _\n \"end\"\nSet rec = Nothing ' done\n";
    for (std::size_t length = 0; length <= script.size(); ++length) {
        try {
            Parse(script.substr(0, length));
        } catch (const SyntaxError& error) {
            EXPECT_GT(error.position.line, 0);
        }
    }
    std::mt19937 random(20240601);
    const std::string alphabet = "\"'()_:.,&=<>+-*/\\^ \nabcIfThenEndForNext0123456789#\x80\xff";
    for (int round = 0; round < 2000; ++round) {
        std::string mutated = script;
        for (int edits = 0; edits < 4; ++edits) {
            const std::size_t at = random() % mutated.size();
            mutated[at] = alphabet[random() % alphabet.size()];
        }
        try {
            Block parsed = Parse(mutated);
        } catch (const SyntaxError&) {
        }
    }
}

}  // namespace
}  // namespace tavrel::script
