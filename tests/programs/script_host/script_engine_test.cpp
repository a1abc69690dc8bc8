// The script engine in-process: expression semantics, statements, runtime errors, syntax errors
// with their lines, and robustness on malformed scripts.
#include <gtest/gtest.h>

#include "script_run.h"
#include "script_syntax.h"

namespace tavrel::script {
namespace {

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
        {"-2 ^ 2", "4"},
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

// Err.Source is the engine's for its own errors and for raised numbers of the language's range,
// empty for vbObjectError + n; the report shows an empty source as "(null)" and an empty
// description as the number, and a syntax error in Execute is a compilation error.
TEST(ScriptErrors, SourcesAndTheReportsOfUnhandledErrors) {
    const Outcome sources = RunScript(
        "On Error Resume Next\n"
        "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add 1, 1\nd.Add 1, 2\n"
        "WScript.Echo Err.Number & \"|\" & Err.Source\nErr.Clear\n"
        "Err.Raise 1000\nWScript.Echo Err.Source & \"|\" & Err.Description\nErr.Clear\n"
        "Err.Raise vbObjectError + 5\nWScript.Echo \"[\" & Err.Source & \"|\" & Err.Description & "
        "\"]\"\nErr.Clear\n"
        "Execute \"x = (\"\nWScript.Echo Err.Number & \"|\" & Err.Source\n");
    EXPECT_EQ(sources.out,
              "457|Microsoft VBScript runtime error\n"
              "Microsoft VBScript runtime error|Unknown runtime error\n[|]\n"
              "1023|Microsoft VBScript compilation error\n")
        << sources.err;

    const struct {
        const char* script;
        const char* report;
    } cases[] = {
        {"Err.Raise vbObjectError + 5\n", "test.vbs(1, 1) (null): 0x80040005\n"},
        {"Err.Raise vbObjectError + 5, , \"no disk\"\n", "test.vbs(1, 1) (null): no disk\n"},
        {"\n  Err.Raise 1000, \"Mine\", \"it broke\"\n", "test.vbs(2, 3) Mine: it broke\n"},
        {"Err.Raise 9\n",
         "test.vbs(1, 1) Microsoft VBScript runtime error: Subscript out of range\n"},
        {"Execute \"If\"\n",
         "test.vbs(1, 1) Microsoft VBScript compilation error: Expected expression: 'Execute'\n"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(entry.script);
        EXPECT_EQ(outcome.code, 1) << entry.script;
        EXPECT_EQ(outcome.err, entry.report) << entry.script;
    }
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
    EXPECT_NE(
        outcome.err.find("test.vbs(11, 1) Microsoft VBScript runtime error: Division by zero"),
        std::string::npos)
        << outcome.err;
}

TEST(ScriptErrors, UnhandledErrorsNameTheLineAndWhat) {
    const struct {
        const char* script;
        const char* report;
    } cases[] = {
        {"Option Explicit\nDim a\nb = 1\n",
         "test.vbs(3, 1) Microsoft VBScript runtime error: Variable is undefined: 'b'"},
        {"x = Nothing\n", "Microsoft VBScript runtime error: Object variable not set"},
        {"Set x = 5\n", "Microsoft VBScript runtime error: Object required"},
        {"\n\nx.Method 1\n",
         "test.vbs(3, 1) Microsoft VBScript runtime error: Object required: 'x'"},
        {"WScript.Frob\n",
         "Microsoft VBScript runtime error: Object doesn't support this property or method: "
         "'WScript.Frob'"},
        {"x = \"a\" * 2\n", "Microsoft VBScript runtime error: Type mismatch"},
        {"Set o = CreateObject(\"No.Such\")\n",
         "Microsoft VBScript runtime error: ActiveX component can't create object: 'No.Such'\n"
         "    HRESULT 0x800401F3 CO_E_CLASSSTRING: Invalid class string. (no objects here)\n"},
        {"WScript.Sleep\n",
         "Microsoft VBScript runtime error: Wrong number of arguments or invalid property "
         "assignment"},
        {"WScript.Echo WScript.Arguments(3)\n",
         "Microsoft VBScript runtime error: Subscript out of range"},
        {"Foo 1\n", "Microsoft VBScript runtime error: Type mismatch: 'Foo'"},
        {"x = CLng(1E+300)\n", "Microsoft VBScript runtime error: Overflow"},
        {"x = 1E+300 \\ 1\n", "Microsoft VBScript runtime error: Overflow"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(entry.script);
        EXPECT_EQ(outcome.code, 1) << entry.script;
        EXPECT_NE(outcome.err.find(entry.report), std::string::npos) << entry.script << outcome.err;
    }
}

TEST(ScriptProcedures, CallsResultsParametersAndExits) {
    const Outcome outcome = RunScript(
        "Option Explicit\n"
        "Dim total, n\n"
        "total = 0\n"
        "Add 2 ' defined further down\n"
        "Add(3)\n"
        "Call Add(4)\n"
        "WScript.Echo total, Twice(5), Twice(Twice(1)) + 1, Answer, Answer()\n"
        "WScript.Echo Factorial(10), Early(True), Early(False), IsEmpty(Nothing_Set())\n"
        "n = 1\n"
        "Bump n : WScript.Echo n\n"
        "Bump (n) : WScript.Echo n\n"
        "Copy n : WScript.Echo n\n"
        "Bump total : WScript.Echo total\n"
        "Public Sub Add(amount)\n"
        "    Dim local ' a new one each call\n"
        "    local = amount\n"
        "    total = total + local\n"
        "End Sub\n"
        "Function Twice(x) : Twice = x * 2 : End Function\n"
        "Private Function Answer\n"
        "    Answer = 42\n"
        "End Function\n"
        "Function Factorial(k)\n"
        "    If k <= 1 Then Factorial = 1 Else Factorial = k * Factorial(k - 1)\n"
        "End Function\n"
        "Function Early(leave)\n"
        "    Early = \"early\"\n"
        "    Do\n"
        "        If leave Then Exit Function\n"
        "        Exit Do\n"
        "    Loop\n"
        "    Early = \"late\"\n"
        "End Function\n"
        "Function Nothing_Set()\n"
        "End Function\n"
        "Sub Bump(v) : v = v + 1 : End Sub ' by reference\n"
        "Sub Copy(ByVal v)\n"
        "    v = v + 10\n"
        "    Exit Sub\n"
        "    WScript.Echo \"not reached\"\n"
        "End Sub\n");
    EXPECT_EQ(outcome.out, "9 10 5 42 42\n3628800 early late -1\n2\n2\n2\n10\n") << outcome.err;
    EXPECT_EQ(outcome.code, 0);
}

TEST(ScriptProcedures, VariablesAreLocalToTheirProcedure) {
    const struct {
        const char* script;
        const char* printed;  // or the report of the error, with exit code 1
    } cases[] = {
        {"Sub S\nDim z : z = 1\nEnd Sub\nS\nWScript.Echo IsEmpty(z)\n", "-1\n"},
        {"Sub S\ny = 5\nEnd Sub\nS\nWScript.Echo IsEmpty(y)\n", "-1\n"},
        {"g = 1\nSub S\ng = 2\nEnd Sub\nS\nWScript.Echo g\n", "2\n"},
        {"g = 1\nSub S\nDim g : g = 2\nEnd Sub\nS\nWScript.Echo g\n", "1\n"},
        {"Sub S(a)\nDim a\nEnd Sub\nS 1\n", "2:1041"},
        {"Sub S\nx = 5\nDim x\nEnd Sub\nS\nWScript.Echo IsEmpty(x)\n", "-1\n"},
        {"Sub S\nFor i = 1 To 2\nDim x\nx = x + 1\nNext\nWScript.Echo x\nEnd Sub\nS\n", "2\n"},
        {"Option Explicit\nSub S\nDim z\nEnd Sub\nS\nWScript.Echo z\n",
         "(6, 1) Microsoft VBScript runtime error: Variable is undefined: 'z'"},
        {"Dim S\nSub S\nEnd Sub\n", "2:1041"},
        {"S = 1\nSub S\nEnd Sub\n", "Microsoft VBScript runtime error: Illegal assignment: 'S'"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(entry.script);
        if (outcome.code == 0) {
            EXPECT_EQ(outcome.out, entry.printed) << entry.script;
        } else {
            EXPECT_NE(outcome.err.find(entry.printed), std::string::npos)
                << entry.script << outcome.err;
        }
    }
}

TEST(ScriptProcedures, CallErrorsNameTheProcedure) {
    const struct {
        const char* script;
        const char* report;
    } cases[] = {
        {"Wait 1\n", "test.vbs(1, 1) Microsoft VBScript runtime error: Type mismatch: 'Wait'"},
        {"x = Twice(1)\n", "Microsoft VBScript runtime error: Type mismatch: 'Twice'"},
        {"Sub S(a)\nEnd Sub\nS\n",
         "test.vbs(3, 1) Microsoft VBScript runtime error: Wrong number of arguments "
         "or invalid property assignment: 'S'"},
        {"Sub S(a)\nEnd Sub\nCall S(1, 2)\n",
         "Microsoft VBScript runtime error: Wrong number of arguments or invalid property "
         "assignment"},
        {"Function F\nEnd Function\nx = F(1)\n",
         "Microsoft VBScript runtime error: Wrong number of arguments or invalid property "
         "assignment"},
        {"Sub S\nEnd Sub\nx = S\n", "Microsoft VBScript runtime error: Type mismatch: 'S'"},
        {"x = Timer(1)\n",
         "Microsoft VBScript runtime error: Wrong number of arguments or invalid property "
         "assignment"},
        // The line of the statement that failed inside the procedure.
        {"Inner\nSub Inner\n  x = 1\n  y = 1 / 0\nEnd Sub\n",
         "test.vbs(4, 3) Microsoft VBScript runtime error: Division by zero"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(entry.script);
        EXPECT_EQ(outcome.code, 1) << entry.script;
        EXPECT_NE(outcome.err.find(entry.report), std::string::npos) << entry.script << outcome.err;
    }
}

TEST(ScriptProcedures, EachProcedureHasItsOwnErrorHandling) {
    const Outcome outcome = RunScript(
        "On Error Resume Next\n"
        "Unguarded\n"
        "WScript.Echo \"caller goes on\", Err.Number\n"
        "Guarded\n"
        "WScript.Echo \"after guarded\", Err.Number\n"
        "Outer\n"
        "WScript.Echo \"after outer\", Err.Number\n"
        "On Error GoTo 0\n"
        "Guarded\n"
        "WScript.Echo \"own handler\"\n"
        "Unguarded\n"
        "WScript.Echo \"not reached\"\n"
        "Sub Unguarded\n"
        "    Err.Raise 5\n"
        "    WScript.Echo \"rest of Unguarded skipped\"\n"
        "End Sub\n"
        "Sub Guarded\n"
        "    On Error Resume Next\n"
        "    x = 1 / 0\n"
        "    WScript.Echo \"guarded goes on\", Err.Number\n"
        "End Sub\n"
        "Sub Outer\n"
        "    On Error Resume Next\n"
        "    Unguarded\n"
        "    WScript.Echo \"outer caught\", Err.Number\n"
        "    Err.Clear\n"
        "    Middle\n"
        "    WScript.Echo \"outer caught again\", Err.Number\n"
        "End Sub\n"
        "Sub Middle\n"
        "    Unguarded ' passes through Middle, which has no handler\n"
        "    WScript.Echo \"rest of Middle skipped\"\n"
        "End Sub\n");
    EXPECT_EQ(outcome.out,
              "caller goes on 5\nguarded goes on 11\nafter guarded 11\nouter caught 5\n"
              "outer caught again 5\nafter outer 5\nguarded goes on 11\nown handler\n");
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(
        outcome.err.find(
            "test.vbs(14, 5) Microsoft VBScript runtime error: Invalid procedure call or argument"),
        std::string::npos)
        << outcome.err;
}

TEST(ScriptProcedures, RunawayRecursionIsOutOfStackSpaceNotACrash) {
    const Outcome outcome = RunScript(
        "x = Deeper(1)\nFunction Deeper(n)\n  Deeper = Deeper(n + 1) + 1\nEnd Function\n");
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(
        outcome.err.find("(3, 3) Microsoft VBScript runtime error: Out of stack space: 'Deeper'"),
        std::string::npos)
        << outcome.err;
    // Caught where a handler is, with every frame released on the way.
    const Outcome caught = RunScript(
        "Dim depth\nOn Error Resume Next\nDown 1\nWScript.Echo Err.Number, depth > 100\n"
        "Sub Down(n)\n  depth = n\n  Down n + 1\nEnd Sub\n");
    EXPECT_EQ(caught.out, "28 -1\n") << caught.err;
}

TEST(ScriptLoops, DoLoopsAndExits) {
    const struct {
        const char* script;
        const char* printed;
    } cases[] = {
        {"i = 0\nDo While i < 3\n  i = i + 1\nLoop\nWScript.Echo i\n", "3"},
        {"i = 0\nDo Until i = 4 : i = i + 1 : Loop\nWScript.Echo i\n", "4"},
        {"i = 5\nDo While i < 3\n  i = i + 1\nLoop\nWScript.Echo i\n", "5"},
        {"i = 10\nDo\n  i = i + 1\nLoop While i < 3\nWScript.Echo i\n", "11"},
        {"i = 10\nDo\n  i = i + 1\nLoop Until i > 12\nWScript.Echo i\n", "13"},
        {"Do While Null\n  x = 1\nLoop\nWScript.Echo IsEmpty(x)\n", "-1"},
        {"Do\n  i = i + 1\n  If i = 7 Then Exit Do\nLoop\nWScript.Echo i\n", "7"},
        {"Do While j < 2\n  j = j + 1\n  Do\n    k = k + 1\n    Exit Do\n  Loop\nLoop\n"
         "WScript.Echo j, k\n",
         "2 2"},
        {"For i = 1 To 10\n  If i = 3 Then Exit For\nNext\nWScript.Echo i\n", "3"},
        {"Do\n  For i = 1 To 5\n    If i = 2 Then Exit Do\n  Next\n  x = 1\nLoop\n"
         "WScript.Echo i, IsEmpty(x)\n",
         "2 -1"},
        {"t = Timer\nWScript.Echo t >= 0 And t < 86400, Timer() >= t\n", "-1 -1"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(entry.script);
        EXPECT_EQ(outcome.out, std::string(entry.printed) + "\n") << entry.script << outcome.err;
        EXPECT_EQ(outcome.code, 0) << entry.script;
    }
    const Outcome mismatch = RunScript("Do Until \"x\"\nLoop\n");
    EXPECT_NE(mismatch.err.find("(1, 1) Microsoft VBScript runtime error: Type mismatch"),
              std::string::npos)
        << mismatch.err;
}

TEST(ScriptSyntax, ErrorsNameTheLineAndVBScriptsNumber) {
    const struct {
        const char* script;
        const char* where;  // line:number
    } cases[] = {
        {"WScript.Echo \"unterminated\n", "1:1033"},
        {"rec.PlayRecord(1, 2)\n", "1:1044"},
        {"Call\n", "1:1010"},
        {"If x Then\nWScript.Echo 1\n", "3:1014"},
        {"If x\nEnd If\n", "1:1017"},
        {"If x Then\nEnd Sub\n", "2:1012"},
        {"For i = 1 To 2\n", "2:1020"},
        {"For i = 1\nNext\n", "1:1013"},
        {"x = 1 +\n", "1:1023"},
        {"x = (1\n", "1:1006"},
        {"Dim\n", "1:1010"},
        {"Dim a(\n", "1:1023"},
        {"Dim a\nDim a\n", "2:1041"},
        {"ReDim a\n", "1:1005"},
        {"Const c\n", "1:1011"},
        {"While x\nx = 1\n", "3:1018"},
        {"Wend\n", "1:1040"},
        {"Select x\nEnd Select\n", "1:1022"},
        {"Select Case x\nCase Else\nCase 1\nEnd Select\n", "3:1027"},
        {"For Each x\nNext\n", "1:1046"},
        {"x = y(1, 2)\nf(1, 2)\n", "2:1044"},
        {"Set = 5\n", "1:1010"},
        {"a.b.\n", "1:1010"},
        {"End If\n", "1:1002"},
        {"Do\nx = 1\n", "3:1019"},
        {"Loop\n", "1:1038"},
        {"Do While a\nLoop Until b\n", "2:1025"},
        {"Exit Do\n", "1:1039"},
        {"For i = 1 To 2\nExit Do\nNext\n", "2:1039"},
        {"Sub S\nExit Function\nEnd Sub\n", "2:1039"},
        {"Do\nExit Sub\nLoop\n", "2:1039"},
        {"Sub S\n", "2:1014"},
        {"Sub S\nEnd Function\n", "2:1016"},
        {"Function F(a\nEnd Function\n", "1:1006"},
        {"Function F\nEnd Sub\n", "2:1015"},
        {"Sub S(a, A)\nEnd Sub\n", "1:1041"},
        {"Function F(f)\nEnd Function\n", "1:1041"},
        {"Sub S\nEnd Sub\nFunction s\nEnd Function\n", "3:1041"},
        {"If True Then\nSub S\nEnd Sub\nEnd If\n", "2:1002"},
        {"Sub S\nSub T\nEnd Sub\nEnd Sub\n", "2:1002"},
        {"Sub End\nEnd Sub\n", "1:1010"},
        {"x = 1 y\n", "1:1025"},
        {"x = 12abc\n", "1:1025"},
        {"WScript.Echo 1\nOption Explicit\n", "2:1002"},
        {"On Error GoTo Handler\n", "1:1002"},
        {"x = f(1 2)\n", "1:1006"},
        {"x = #2024-13-45#\n", "1:1002"},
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

TEST(ScriptSyntax, EveryPrefixOfAScriptParsesOrFailsWithItsLine) {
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
}

}  // namespace
}  // namespace tavrel::script
