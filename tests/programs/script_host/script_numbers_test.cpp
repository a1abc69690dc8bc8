// Values keep VBScript's subtypes through arithmetic, comparison and loops, and text is built
// without copying what is already there; the Format functions show numbers as VBScript does.
#include <gtest/gtest.h>

#include "script_run.h"
#include "script_value.h"

namespace tavrel::script {
namespace {

TEST(ScriptNumbers, OperatorsGiveVBScriptsValuesAndSubtypes) {
    const struct {
        const char* expression;
        const char* printed;  // as WScript.Echo writes it: True is -1
        const char* type;
    } cases[] = {
        // Exact beyond 15 digits, and no rounding through text between operations.
        {"1000000000000003 - 1000000000000000", "3", "Double"},
        {"(1/3)*3 - 1", "0", "Double"},
        {"0.1 + 0.2 = 0.3", "0", "Boolean"},
        {"0.1 + 0.2 - 0.3 > 0", "-1", "Boolean"},
        {"0.1 + 0.2", "0.3", "Double"},
        {"9007199254740993 - 9007199254740992", "0", "Double"},
        // Integer overflows to Long, Long to Double; no narrowing back.
        {"1 + 1", "2", "Integer"},
        {"32767 + 1", "32768", "Long"},
        {"CInt(-32768) - 1", "-32769", "Long"},
        {"-CInt(-32768)", "32768", "Long"},
        {"100 * 100", "10000", "Integer"},
        {"200 * 200", "40000", "Long"},
        {"70000 - 69999", "1", "Long"},
        {"2147483647 + 1", "2147483648", "Double"},
        {"65536 * 65536", "4294967296", "Double"},
        {"-CLng(-2147483647 - 1)", "2147483648", "Double"},
        {"2.5 * 2", "5", "Double"},
        {"6 / 3", "2", "Double"},
        {"2 ^ 3", "8", "Double"},
        // \ and Mod round their operands half to even, truncate, and keep the dividend's sign.
        {"7 \\ 2", "3", "Integer"},
        {"-7 \\ 2", "-3", "Integer"},
        {"7.5 \\ 2", "4", "Long"},
        {"6.5 \\ 1", "6", "Long"},
        {"7 Mod -3", "1", "Integer"},
        {"-7 Mod 3", "-1", "Integer"},
        {"5.5 Mod 2", "0", "Long"},
        {"70000 Mod 3", "1", "Long"},
        // Booleans, Empty and text in arithmetic.
        {"True + True", "-2", "Integer"},
        {"Empty + 1", "1", "Integer"},
        {"Empty + \"a\"", "a", "String"},
        {"\"5\" + 1", "6", "Double"},
        {"\"5\" * \"2\"", "10", "Double"},
        {"\"a\" + \"b\"", "ab", "String"},
        {"1 & 2", "12", "String"},
        {"0.5 & \"\"", "0.5", "String"},
        // Logic: Booleans stay Boolean, numbers are rounded to whole ones, Null decides nothing.
        {"Not 0", "-1", "Integer"},
        {"Not CLng(0)", "-1", "Long"},
        {"Not True", "0", "Boolean"},
        {"6 And 3", "2", "Integer"},
        {"True And 3", "3", "Integer"},
        {"2.5 Or 0", "2", "Long"},
        {"True Xor False", "-1", "Boolean"},
        {"Null And False", "0", "Boolean"},
        {"Null Or True", "-1", "Boolean"},
        {"Null And True", "Null", "Null"},
        {"Null + 1", "Null", "Null"},
        {"Null & Null", "Null", "Null"},
        {"Null & \"a\"", "a", "String"},
        // Comparisons: text against a literal number is read as a number, text compares by code.
        {"1 = 1.0", "-1", "Boolean"},
        {"\"10\" = 10", "-1", "Boolean"},
        {"9 < \"10\"", "-1", "Boolean"},
        {"\"9\" < \"10\"", "0", "Boolean"},
        {"\"B\" < \"a\"", "-1", "Boolean"},
        {"Empty = \"\"", "-1", "Boolean"},
        {"Empty = 0", "-1", "Boolean"},
        {"Null = Null", "Null", "Null"},
        // Conversions.
        {"CLng(5)", "5", "Long"},
        {"CInt(2.5)", "2", "Integer"},
        {"CDbl(\"1e3\")", "1000", "Double"},
        {"CBool(\"true\")", "-1", "Boolean"},
        {"Len(\"abc\")", "3", "Long"},
        {"Hex(CLng(-1))", "FFFFFFFF", "String"},
        {"Err.Number", "0", "Long"},
    };
    for (const auto& entry : cases) {
        const std::string expression = entry.expression;
        const Outcome outcome =
            RunScript("WScript.Echo " + expression + ", TypeName(" + expression + ")");
        EXPECT_EQ(outcome.out, std::string(entry.printed) + " " + entry.type + "\n")
            << expression << outcome.err;
    }
}

TEST(ScriptNumbers, ComparisonOfTextAndNumberVariablesPutsNumbersFirst) {
    const Outcome outcome = RunScript(
        "x = \"10\" : y = 10 : z = \"abc\"\n"
        "WScript.Echo x = y, x > y, y < z, x = 10, 10 = x, y = \"10\"\n");
    EXPECT_EQ(outcome.out, "0 -1 -1 -1 -1 -1\n") << outcome.err;
}

TEST(ScriptNumbers, OperatorErrorsAreVBScripts) {
    const struct {
        const char* script;
        const char* report;
    } cases[] = {
        {"x = 1 / 0\n", "Microsoft VBScript runtime error: Division by zero"},
        {"x = 0 / 0\n", "Microsoft VBScript runtime error: Overflow"},
        {"x = 5 Mod 0\n", "Microsoft VBScript runtime error: Division by zero"},
        {"x = 1E+308 * 10\n", "Microsoft VBScript runtime error: Overflow"},
        {"x = 10 ^ 400\n", "Microsoft VBScript runtime error: Overflow"},
        {"x = (-8) ^ 0.5\n",
         "Microsoft VBScript runtime error: Invalid procedure call or argument"},
        {"x = CLng(-2147483647 - 1) \\ -1\n", "Microsoft VBScript runtime error: Overflow"},
        {"x = 3E+9 And 1\n", "Microsoft VBScript runtime error: Overflow"},
        {"x = \"\" + 1\n", "Microsoft VBScript runtime error: Type mismatch: '\"\"'"},
        {"a = \"x\"\nb = 1 - a\n", "(2, 1) Microsoft VBScript runtime error: Type mismatch: 'a'"},
        {"x = 1 = \"one\"\n", "Microsoft VBScript runtime error: Type mismatch: '\"one\"'"},
        {"x = CInt(32768)\n", "Microsoft VBScript runtime error: Overflow: 'CInt'"},
        {"x = CLng(Null)\n", "Microsoft VBScript runtime error: Invalid use of Null: 'CLng'"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(entry.script);
        EXPECT_EQ(outcome.code, 1) << entry.script;
        EXPECT_NE(outcome.err.find(entry.report), std::string::npos) << entry.script << outcome.err;
    }
}

TEST(ScriptNumbers, ForCountersEndOneStepPastTheLimit) {
    const struct {
        const char* script;
        const char* printed;
    } cases[] = {
        {"For i = 1 To 3 : Next\nWScript.Echo i, TypeName(i)\n", "4 Integer"},
        {"For i = 1000000000000000 To 1000000000000010 : n = n + 1 : Next\n"
         "WScript.Echo n, i - 1000000000000000\n",
         "11 11"},
        {"For i = 3 To 1 Step -1 : s = s & i : Next\nWScript.Echo s, i\n", "321 0"},
        {"For i = 1 To 2 Step 0.5 : n = n + 1 : Next\nWScript.Echo n, i, TypeName(i)\n",
         "3 2.5 Double"},
        {"For i = 32766 To 32767 : Next\nWScript.Echo i, TypeName(i)\n", "32768 Long"},
        {"For i = 5 To 1 : n = 1 : Next\nWScript.Echo i, IsEmpty(n)\n", "5 -1"},
        {"For i = 1 To 10 : i = i + 1 : Next\nWScript.Echo i\n", "11"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(entry.script);
        EXPECT_EQ(outcome.out, std::string(entry.printed) + "\n") << entry.script << outcome.err;
        EXPECT_EQ(outcome.code, 0) << entry.script;
    }
    const Outcome mismatch = RunScript("For i = 1 To 3\n  i = \"x\"\nNext\n");
    EXPECT_NE(mismatch.err.find("(1, 1) Microsoft VBScript runtime error: Type mismatch: 'i'"),
              std::string::npos)
        << mismatch.err;
}

TEST(ScriptText, ConcatenationExtendsAValueWithoutChangingOthers) {
    const struct {
        const char* script;
        const char* printed;
    } cases[] = {
        {"s = \"ab\" : t = s & \"c\" : u = s & \"d\"\nWScript.Echo s, t, u\n", "ab abc abd"},
        {"s = \"ab\" : t = s & \"c\" : t = t & \"e\" : u = t & \"f\"\nWScript.Echo s, t, u\n",
         "ab abce abcef"},
        {"s = \"ab\" : s = s & s : s = s & s\nWScript.Echo s\n", "abababab"},
        {"s = \"x\" : s = \"<\" & s & \">\"\nWScript.Echo s\n", "<x>"},
        {"s = 1 : s = s & 2 : WScript.Echo s, TypeName(s)\n", "12 String"},
        {"s = \"h\xC3\xA9\" & \"\xE2\x82\xAC\" : WScript.Echo s, Len(s)\n",
         "h\xC3\xA9\xE2\x82\xAC 3"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(entry.script);
        EXPECT_EQ(outcome.out, std::string(entry.printed) + "\n") << entry.script << outcome.err;
    }
}

TEST(ScriptText, RepeatedConcatenationAppendsInPlace) {
    // A text that reaches the end of its buffer is extended there: the result shares it.
    const Value start = Value::Text(u"ab");
    const Value longer = Value::Concatenate(start, u"c");
    EXPECT_EQ(longer.TextView(), u"abc");
    EXPECT_EQ(longer.TextView().data(), start.TextView().data());
    EXPECT_EQ(start.TextView(), u"ab");
    // Once another value has grown it, extending the shorter text copies it instead.
    const Value other = Value::Concatenate(start, u"d");
    EXPECT_EQ(other.TextView(), u"abd");
    EXPECT_NE(other.TextView().data(), start.TextView().data());
    EXPECT_EQ(longer.TextView(), u"abc");

    // 100,000 characters by `&` in a loop, which is quadratic when each `&` copies the text.
    const Outcome outcome = RunScript(
        "s = \"\"\nFor i = 1 To 100000 : s = s & (i Mod 10) : Next\nWScript.Echo Len(s)\n"
        "WScript.Echo s\n");
    std::string expected;
    for (int i = 1; i <= 100000; ++i) {
        expected += static_cast<char>('0' + i % 10);
    }
    EXPECT_EQ(outcome.out, "100000\n" + expected + "\n") << outcome.err;
}

}  // namespace
}  // namespace tavrel::script

namespace tavrel::script {
namespace {

TEST(ScriptFormats, FormatFunctionsTakeTheirOptionsAsVBScriptDefinesThem) {
    const struct {
        const char* call;
        const char* text;
    } cases[] = {
        {"FormatNumber(1234.567)", "1,234.57"},
        {"FormatNumber(-1234.567, 1)", "-1,234.6"},
        {"FormatNumber(2.5, 0)", "3"},  // half away from zero
        {"FormatNumber(-2.5, 0)", "-3"},
        {"FormatNumber(1.005, 2)", "1.01"},  // on the 15 digits shown, not the binary value
        {"FormatNumber(999.996, 2)", "1,000.00"},
        {"FormatNumber(0.0004, 2)", "0.00"},
        {"FormatNumber(0.5, 2, vbFalse)", ".50"},
        {"FormatNumber(-0.5, 2, vbFalse, vbTrue)", "(.50)"},
        {"FormatNumber(1234567, 0, , , vbFalse)", "1234567"},
        {"FormatNumber(1234567, , vbUseDefault, vbUseDefault, vbUseDefault)", "1,234,567.00"},
        {"FormatNumber(1E+20)", "100,000,000,000,000,000,000.00"},
        {"FormatNumber(\"7\", 3)", "7.000"},
        {"FormatCurrency(-1234.5)", "($1,234.50)"},
        {"FormatCurrency(-1234.5, 0, , vbFalse)", "-$1,235"},
        {"FormatCurrency(0.25, , vbFalse)", "$.25"},
        {"FormatPercent(0.1234)", "12.34%"},
        {"FormatPercent(-0.5, 0, , vbTrue)", "(50%)"},
        {"FormatPercent(12.5, 1, , , vbFalse)", "1250.0%"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(std::string("WScript.Echo ") + entry.call + "\n");
        EXPECT_EQ(outcome.out, std::string(entry.text) + "\n") << entry.call << outcome.err;
    }
    const struct {
        const char* call;
        int number;
    } errors[] = {
        {"FormatNumber(\"x\")", 13},      {"FormatNumber(Null)", 13},
        {"FormatCurrency(1, \"x\")", 13}, {"FormatPercent(1, 256)", 5},
        {"FormatNumber()", 450},          {"FormatNumber(1, 2, 3, 4, 5, 6)", 450},
    };
    for (const auto& entry : errors) {
        const Outcome outcome = RunScript(std::string("On Error Resume Next\nx = ") + entry.call +
                                          "\nWScript.Echo Err.Number\n");
        EXPECT_EQ(outcome.out, std::to_string(entry.number) + "\n") << entry.call;
    }
}

}  // namespace
}  // namespace tavrel::script
