// The statements, functions and objects that scripts written for Windows Script Host use most:
// each case a script and what it prints, or the error it ends with.
#include <gtest/gtest.h>

#include "script_run.h"

namespace tavrel::script {
namespace {

struct Case {
    const char* script;
    const char* printed;  // or, when the script fails, a part of its report
};

void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& entry : cases) {
        const Outcome outcome = RunScript(entry.script);
        if (outcome.code == 0) {
            EXPECT_EQ(outcome.out, entry.printed) << entry.script;
        } else {
            EXPECT_NE(outcome.err.find(entry.printed), std::string::npos) << entry.script << "\n"
                                                                          << outcome.err;
        }
    }
}

TEST(ScriptLanguage, StatementsRunAsVBScriptRunsThem) {
    ExpectCases({
        {"Const A = 5, B = \"x\" & A\nWScript.Echo A, B\n", "5 x5\n"},
        {"Const A = 1\nA = 2\n", "Microsoft VBScript runtime error: Illegal assignment: 'A'"},
        {"i = 0\nWhile i < 3 : i = i + 1 : Wend\nWScript.Echo i\n", "3\n"},
        {"For Each x In Array(1, \"b\", Empty)\nWScript.Echo TypeName(x)\nNext\n",
         "Integer\nString\nEmpty\n"},
        {"For Each x In Array(1, 2, 3)\nIf x = 2 Then Exit For\nWScript.Echo x\nNext\n", "1\n"},
        {"For Each x In 5\nNext\n", "Microsoft VBScript runtime error: Object not a collection"},
        {"Select Case \"b\"\nCase \"a\", \"b\": WScript.Echo 1\nCase Else\nWScript.Echo 2\n"
         "End Select\n",
         "1\n"},
        {"x = 7\nSelect Case x\nCase 1\nWScript.Echo 1\nCase Else\nWScript.Echo \"else\"\n"
         "End Select\n",
         "else\n"},
        {"Select Case 3\nCase 1\nEnd Select\nWScript.Echo \"none\"\n", "none\n"},
        {"WScript.Echo -3 ^ 2, 2 ^ -1, &O17, &17, &H10&, 5 Imp 3, 5 Eqv 3\n",
         "9 0.5 15 15 16 -5 -7\n"},
        {"x = -2 ^ 0.5\n", "Microsoft VBScript runtime error: Invalid procedure call or argument"},
        {"WScript.Echo #1/15/2024#, #2024-01-15 13:05:00#, #3:04:05 PM#\n",
         "1/15/2024 1/15/2024 1:05:00 PM 3:04:05 PM\n"},
        {"Set a = Nothing\nWScript.Echo a Is Nothing, Not (a Is Nothing)\n", "-1 0\n"},
        {"x = 1 Is Nothing\n", "Microsoft VBScript runtime error: Object required"},
        {"Sub S\nx = 5\nDim x\nEnd Sub\nS\nWScript.Echo IsEmpty(x)\n", "-1\n"},
        {"Sub S(a, b, c)\nWScript.Echo a, c\nEnd Sub\nS 1, , 3\n", "1 3\n"},
        {"x = 1 : y = 2 : _\nWScript.Echo x + _\n y\n", "3\n"},
        {"Call WScript.Echo(\"called\")\n", "called\n"},
        {"Sub S(x)\nx = x + 1\nEnd Sub\nv = 1 : S v : S (v) : Call S(v)\nWScript.Echo v\n", "3\n"},
        {"Public p : Private q\np = 1 : q = 2\nWScript.Echo p + q\n", "3\n"},
        {"WScript.Echo Split(\"a,b\", \",\")(1)\n", "b\n"},
        {"x = 2\nWScript.Echo Eval(\"x * 3 + 1\"), Eval(\"x = 2\")\n"
         "Execute \"y = x + 10\"\nExecuteGlobal \"Function Added(a) : Added = a + 100 : End "
         "Function\"\n"
         "WScript.Echo y, Added(1)\n",
         "7 -1\n12 101\n"},
        {"Function Handler(n)\nHandler = \"handled \" & n\nEnd Function\n"
         "Set h = GetRef(\"Handler\")\nWScript.Echo h(5)\n",
         "handled 5\n"},
        {"Execute \"x = (\"\n",
         "Microsoft VBScript compilation error: Expected expression: 'Execute'"},
    });
}

// ExecuteGlobal in a procedure or a method defines and changes the script's names, past a local
// of the same name; Execute stays in the procedure's scope; an error in the text reaches the
// procedure's handler.
TEST(ScriptLanguage, ExecuteGlobalRunsInTheScriptsScopeFromAnyProcedure) {
    ExpectCases({
        {"Sub Define\nExecuteGlobal \"Dim g : g = 5 : Sub Later : WScript.Echo \"\"later\"\", g : "
         "End Sub\"\nEnd Sub\nDefine\nWScript.Echo g\nLater\n",
         "5\nlater 5\n"},
        {"x = 1\nSub S\nDim x : x = 2\nExecuteGlobal \"x = x + 10\"\nWScript.Echo x\nEnd Sub\nS\n"
         "WScript.Echo x\n",
         "2\n11\n"},
        {"Sub S\nExecute \"y = 4\"\nWScript.Echo y\nEnd Sub\nS\nWScript.Echo IsEmpty(y)\n",
         "4\n-1\n"},
        {"Class C\nPrivate f\nSub M\nf = 3\nExecuteGlobal \"z = 7 : f = 8\"\nWScript.Echo f\nEnd "
         "Sub\n"
         "End Class\nSet o = New C\no.M\nWScript.Echo z, f\n",
         "3\n7 8\n"},
        {"Function Outer\nInner\nOuter = h\nEnd Function\nSub Inner\nExecuteGlobal \"h = 9\"\n"
         "End Sub\nWScript.Echo Outer, h\n",
         "9 9\n"},
        {"Sub S\nOn Error Resume Next\nExecuteGlobal \"q = 1 / 0 : r = 2\"\n"
         "WScript.Echo Err.Number, r\nEnd Sub\nS\nq = 1 / 0\n",
         "(7, 1) Microsoft VBScript runtime error: Division by zero"},
        {"Sub S\nExecuteGlobal \"On Error Resume Next\"\nx = 1 / 0\nEnd Sub\nS\n",
         "(3, 1) Microsoft VBScript runtime error: Division by zero"},
    });
    const Outcome handled = RunScript(
        "Sub S\nOn Error Resume Next\nExecuteGlobal \"q = 1 / 0 : r = 2\"\n"
        "WScript.Echo Err.Number, r\nEnd Sub\nS\n");
    EXPECT_EQ(handled.out, "11 2\n") << handled.err;
}

// A variable, a field or an array element given alone to a method of the script's own class goes
// by reference, however the method is reached; parentheses, ByVal, a constant or a member pass a
// value. An element is written back after the call, unless the call removed it.
TEST(ScriptLanguage, ClassMethodsTakeVariablesByReference) {
    const std::string counter =
        "Class Counter\nPublic f\nPublic Sub Bump(v)\nv = v + 1\nEnd Sub\n"
        "Public Function Twice(v)\nv = v * 2 : Twice = v\nEnd Function\n"
        "Public Sub Keep(ByVal v)\nv = 0\nEnd Sub\n"
        "Public Property Let Limit(v, w)\nv = v + w\nEnd Property\n"
        "Public Sub BumpOwn\nBump f\nMe.Bump f\nEnd Sub\nEnd Class\n"
        "Set o = New Counter\nx = 1\n";
    const struct {
        const char* script;
        const char* printed;
    } cases[] = {
        {"o.Bump x\nCall o.Bump(x)\nWScript.Echo x\n", "3\n"},
        {"o.Bump (x)\no.Keep x\nWScript.Echo x\n", "1\n"},
        {"y = o.Twice(x)\nWScript.Echo x, y\n", "2 2\n"},
        {"With o\n.Bump x\nEnd With\nWScript.Echo x\n", "2\n"},
        {"o.Limit(x) = 5\nWScript.Echo x\n", "6\n"},
        {"o.f = 10\no.BumpOwn\no.Bump o.f\nWScript.Echo o.f\n", "12\n"},
        {"Dim a(2)\na(1) = 5\no.Bump a(1)\nCall o.Bump(a(1 + 0))\nWScript.Echo a(1)\n", "7\n"},
        {"Const C = 4\no.Bump C\nWScript.Echo C\n", "4\n"},
        {"Sub S(v)\nv = \"set\"\nEnd Sub\nDim m(1, 1)\nS m(1, 0)\nWScript.Echo m(1, 0)\n", "set\n"},
        {"Sub Shrink(v)\na = Array(7)\nv = 9\nEnd Sub\nReDim a(3)\nShrink a(2)\n"
         "WScript.Echo UBound(a), a(0)\n",
         "0 7\n"},
        {"Sub Fail(v)\nv = 8\nx = 1 / 0\nEnd Sub\nDim a(0)\nOn Error Resume Next\nFail a(0)\n"
         "WScript.Echo a(0), Err.Number\n",
         "8 11\n"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(counter + entry.script);
        EXPECT_EQ(outcome.out, entry.printed) << entry.script << outcome.err;
    }
    // The arguments are still counted against the method's parameters.
    EXPECT_NE(RunScript(counter + "o.Bump x, x\n").err.find("Wrong number of arguments"),
              std::string::npos);
}

TEST(ScriptLanguage, ArraysOfAnyRankResizeAndKeepWhatPreserveKeeps) {
    ExpectCases({
        {"Dim a(2)\na(0) = \"x\" : a(2) = 3\nWScript.Echo LBound(a), UBound(a), a(0), a(2)\n",
         "0 2 x 3\n"},
        {"Dim m(2, 3)\nm(2, 3) = 1\nWScript.Echo UBound(m, 1), UBound(m, 2), m(2, 3)\n", "2 3 1\n"},
        {"Dim a(1)\na(2) = 1\n", "Microsoft VBScript runtime error: Subscript out of range: 'a'"},
        {"Dim a(1)\nReDim a(3)\n",
         "Microsoft VBScript runtime error: This array is fixed or temporarily locked"},
        {"ReDim a(1)\na(1) = \"k\"\nReDim Preserve a(4)\nWScript.Echo UBound(a), a(1)\n", "4 k\n"},
        {"ReDim a(1)\na(1) = 1\nReDim a(2)\nWScript.Echo IsEmpty(a(1))\n", "-1\n"},
        {"ReDim m(1, 1)\nReDim Preserve m(2, 1)\n",
         "Microsoft VBScript runtime error: Subscript out of range"},
        {"ReDim m(1, 1)\nm(1, 1) = 5\nReDim Preserve m(1, 3)\nWScript.Echo m(1, 1), UBound(m, 2)\n",
         "5 3\n"},
        {"Dim a()\nWScript.Echo IsArray(a)\nx = UBound(a)\n",
         "Microsoft VBScript runtime error: Subscript out of range"},
        {"ReDim a(-1)\nWScript.Echo UBound(a)\n", "-1\n"},
        {"Dim a(2)\na(1) = 5\nErase a\nWScript.Echo UBound(a), IsEmpty(a(1))\n", "2 -1\n"},
        {"ReDim a(2)\nErase a\nx = a(0)\n",
         "Microsoft VBScript runtime error: Subscript out of range"},
        {"a = Array(1, 2)\nb = a\nb(0) = 9\nWScript.Echo a(0), b(0)\n", "1 9\n"},
        {"a = Array(1, 2)\nFor Each x In a\na(1) = 5\nWScript.Echo x\nNext\n", "1\n2\n"},
        {"WScript.Echo VarType(Array()), TypeName(Array()), UBound(Array())\n",
         "8204 Variant() -1\n"},
    });
}

TEST(ScriptLanguage, StringFunctionsTakeTheirOptionalArguments) {
    ExpectCases({
        {"WScript.Echo \"[\" & Trim(\"  a b  \") & \"][\" & LTrim(\" a \") & \"][\" & "
         "RTrim(\" a \") & \"]\"\n",
         "[a b][a ][ a]\n"},
        {"WScript.Echo Left(\"hello\", 2), Right(\"hello\", 2), Mid(\"hello\", 2), "
         "Mid(\"hello\", 2, 2), Mid(\"hi\", 5) = \"\"\n",
         "he lo ello el -1\n"},
        {"x = Left(\"a\", -1)\n",
         "Microsoft VBScript runtime error: Invalid procedure call or argument"},
        {"WScript.Echo InStr(\"abcabc\", \"c\"), InStr(4, \"abcabc\", \"c\"), "
         "InStr(1, \"ABC\", \"b\", 1), InStr(\"abc\", \"\"), InStr(\"abc\", \"z\")\n",
         "3 6 2 1 0\n"},
        {"WScript.Echo InStrRev(\"abcabc\", \"b\"), InStrRev(\"abcabc\", \"b\", 4)\n", "5 2\n"},
        {"WScript.Echo Replace(\"aXbXc\", \"X\", \"-\"), Replace(\"aXbXc\", \"x\", \"-\", 1, -1, "
         "1), "
         "Replace(\"aXbXc\", \"X\", \"-\", 3), Replace(\"aXbXc\", \"X\", \"-\", 1, 1)\n",
         "a-b-c a-b-c b-c a-bXc\n"},
        {"a = Split(\"a,,b\", \",\")\nWScript.Echo UBound(a), a(2), UBound(Split(\"\")), "
         "UBound(Split(\"a b c\", \" \", 2))\n",
         "2 b -1 1\n"},
        {"WScript.Echo Join(Array(1, \"b\", True), \"-\"), Join(Array()) = \"\"\n",
         "1-b-True -1\n"},
        {"WScript.Echo Chr(65), Asc(\"a\"), AscW(ChrW(8364)), Asc(Chr(128)), Len(Chr(0))\n",
         "A 97 8364 128 1\n"},
        {"WScript.Echo LCase(\"AbC\"), UCase(\"aBc\"), Len(\"abc\"), IsNull(Len(Null)), "
         "IsNull(Trim(Null))\n",
         "abc ABC 3 -1 -1\n"},
        {"WScript.Echo \"[\" & Space(3) & \"]\", String(3, \"ab\"), String(2, 65), "
         "StrReverse(\"abc\")\n",
         "[   ] aaa AA cba\n"},
        {"WScript.Echo StrComp(\"a\", \"b\"), StrComp(\"b\", \"a\"), StrComp(\"A\", \"a\"), "
         "StrComp(\"A\", \"a\", vbTextCompare)\n",
         "-1 1 -1 0\n"},
        {"WScript.Echo Join(Filter(Array(\"ab\", \"cd\", \"abc\"), \"ab\"), \",\"), "
         "Join(Filter(Array(\"ab\", \"cd\"), \"ab\", False), \",\")\n",
         "ab,abc cd\n"},
        {"WScript.Echo Len(vbCrLf), Asc(vbTab), vbTextCompare, vbString, vbObjectError\n",
         "2 9 1 8 -2147221504\n"},
        {"WScript.Echo Escape(\"a b/\xC3\xBC\xE2\x82\xAC\"), Unescape(\"%41%u20AC%zz\"), "
         "ScriptEngine, ScriptEngineMajorVersion\n",
         "a%20b/%FC%u20AC A\xE2\x82\xAC%zz VBScript 5\n"},
        {"On Error Resume Next\nErr.Raise 5000, \"src\", \"desc\", \"help.chm\", 7\n"
         "WScript.Echo Err.Number, Err.Source, Err.Description, Err.HelpFile, Err.HelpContext\n"
         "Err.Raise 9\nWScript.Echo Err.Description\n",
         "5000 src desc help.chm 7\nSubscript out of range\n"},
    });
}

TEST(ScriptLanguage, ConversionMathAndDateFunctions) {
    ExpectCases({
        {"WScript.Echo CLng(\"&H10\"), CInt(\"&HFFFF\"), CDbl(\"1.5\"), CByte(255), "
         "TypeName(CByte(1)), TypeName(CSng(1)), TypeName(CCur(1))\n",
         "16 -1 1.5 255 Byte Single Currency\n"},
        {"x = CByte(256)\n", "Microsoft VBScript runtime error: Overflow"},
        {"WScript.Echo Hex(255), Oct(8), Oct(-1), Int(-2.5), Fix(-2.5), Abs(-3), Sgn(-0.5), "
         "Sqr(9), Round(2.5), Round(3.5), Round(2.456, 2)\n",
         "FF 10 177777 -3 -2 3 -1 3 2 4 2.46\n"},
        {"WScript.Echo IsNumeric(\"1e3\"), IsNumeric(\"x\"), IsNumeric(Empty), IsNumeric(Null), "
         "IsDate(\"2024-02-30\"), IsDate(\"1/2/2024\")\n",
         "-1 0 -1 0 0 -1\n"},
        {"d = #2024-01-31 13:45:10#\nWScript.Echo Year(d), Month(d), Day(d), Hour(d), Minute(d), "
         "Second(d), Weekday(d), Weekday(d, vbMonday)\n",
         "2024 1 31 13 45 10 4 3\n"},
        {"d = #2024-01-31#\nWScript.Echo DateAdd(\"m\", 1, d), DateAdd(\"yyyy\", -1, d), "
         "DateAdd(\"d\", 1, d), DateAdd(\"h\", 36, d)\n",
         "2/29/2024 1/31/2023 2/1/2024 2/1/2024 12:00:00 PM\n"},
        {"WScript.Echo DateDiff(\"d\", #1/1/2024#, #3/1/2024#), DateDiff(\"m\", #1/31/2024#, "
         "#2/1/2024#), DateDiff(\"yyyy\", #12/31/2023#, #1/1/2024#), "
         "DateDiff(\"n\", #1:00:00 PM#, #2:30:00 PM#)\n",
         "60 1 1 90\n"},
        {"WScript.Echo DatePart(\"q\", #8/1/2024#), DatePart(\"y\", #2/1/2024#), "
         "DateSerial(2024, 13, 1), DateSerial(2024, 3, 0), TimeSerial(13, 5, 0)\n",
         "3 32 1/1/2025 2/29/2024 1:05:00 PM\n"},
        {"WScript.Echo MonthName(1), MonthName(1, True), WeekdayName(2), WeekdayName(1, True)\n",
         "January Jan Monday Sun\n"},
        {"d = #2024-01-15 08:05:09#\nWScript.Echo FormatDateTime(d, vbLongDate) & \"|\" & "
         "FormatDateTime(d, vbShortDate) & \"|\" & FormatDateTime(d, vbLongTime) & \"|\" & "
         "FormatDateTime(d, vbShortTime)\n",
         "Monday, January 15, 2024|1/15/2024|8:05:09 AM|08:05\n"},
        {"WScript.Echo TypeName(Now), TypeName(Date), TypeName(Time), Date <= Now\n",
         "Date Date Date -1\n"},
        {"Randomize 3\na = Rnd\nRandomize 3\nWScript.Echo a >= 0 And a < 1, TypeName(a)\n",
         "-1 Single\n"},
        {"WScript.Echo Rnd(-1) = Rnd(-1)\n", "-1\n"},
    });
}

TEST(ScriptLanguage, DictionaryKeepsItsKeysInOrder) {
    ExpectCases({
        {"Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"b\", 1\nd(\"a\") = 2\n"
         "d.Item(\"c\") = 3\nWScript.Echo d.Count, Join(d.Keys, \",\"), Join(d.Items, \",\"), "
         "TypeName(d)\n",
         "3 b,a,c 1,2,3 Dictionary\n"},
        {"Set d = CreateObject(\"Scripting.Dictionary\")\nd(1) = \"n\"\nd(\"1\") = \"s\"\n"
         "WScript.Echo d.Count, d(1), d(\"1\"), d.Exists(1.0)\n",
         "2 n s -1\n"},
        {"Set d = CreateObject(\"Scripting.Dictionary\")\nx = d(\"missing\")\n"
         "WScript.Echo d.Count, d.Exists(\"missing\")\n",
         "1 -1\n"},
        {"Set d = CreateObject(\"Scripting.Dictionary\")\nd.CompareMode = vbTextCompare\n"
         "d(\"Key\") = 1\nWScript.Echo d.Exists(\"KEY\"), d.CompareMode\n",
         "-1 1\n"},
        {"Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"k\", 1\nd.Add \"k\", 2\n",
         "Microsoft VBScript runtime error: This key is already associated with an element of this "
         "collection"},
        {"Set d = CreateObject(\"Scripting.Dictionary\")\nd.Remove \"k\"\n",
         "Microsoft VBScript runtime error: Element not found"},
        {"Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"a\", 1 : d.Add \"b\", 2\n"
         "d.Key(\"a\") = \"z\" : d.Remove \"b\"\nFor Each k In d\nWScript.Echo k, d(k)\nNext\n"
         "d.RemoveAll\nWScript.Echo d.Count\n",
         "z 1\n0\n"},
        {"Set d = CreateObject(\"Scripting.Dictionary\")\nSet d(\"self\") = d\n"
         "WScript.Echo d(\"self\") Is d\nd.RemoveAll\n",
         "-1\n"},
    });
}

TEST(ScriptLanguage, ClassesHaveFieldsPropertiesAndEvents) {
    ExpectCases({
        {"Class C\nPrivate v\nPublic n\nPrivate Sub Class_Initialize\nv = 1 : n = 2\nEnd Sub\n"
         "Public Property Get V2\nV2 = v * 2\nEnd Property\nPublic Property Let V2(x)\nv = x\n"
         "End Property\nPublic Function Sum(a)\nSum = a + v + n + Me.n\nEnd Function\nEnd Class\n"
         "Set c = New C\nWScript.Echo c.V2, c.Sum(10)\nc.V2 = 5\nc.n = 0\n"
         "WScript.Echo c.V2, c.Sum(0), TypeName(c)\n",
         "2 15\n10 5 C\n"},
        {"Class C\nPrivate Sub Class_Terminate\nWScript.Echo \"gone\"\nEnd Sub\nEnd Class\n"
         "Set c = New C\nSet d = c\nSet c = Nothing\nWScript.Echo \"one left\"\nSet d = Nothing\n"
         "WScript.Echo \"end\"\n",
         "one left\ngone\nend\n"},
        {"Class C\nPublic Default Property Get Value\nValue = 42\nEnd Property\nEnd Class\n"
         "Set c = New C\nWScript.Echo c, c + 1\n",
         "42 43\n"},
        {"Class C\nPrivate secret\nEnd Class\nSet c = New C\nx = c.secret\n",
         "Microsoft VBScript runtime error: Object doesn't support this property or method"},
        {"Set c = New Missing\n", "Microsoft VBScript runtime error: Class not defined"},
        // Objects that end with their frame may still read names and call procedures.
        {"Class C\nPrivate Sub Class_Terminate\nNote \"bye \" & z\nEnd Sub\nEnd Class\n"
         "Sub Note(t)\nWScript.Echo t\nEnd Sub\nSub Make\nDim o\nSet o = New C\nEnd Sub\n"
         "z = \"x\"\nMake\nWScript.Echo \"after\"\nSet a = New C\n",
         "bye x\nafter\nbye x\n"},
        {"Class C\nPrivate Sub Class_Terminate\nOn Error Resume Next\nSet keep = Me\n"
         "WScript.Echo Err.Number\nEnd Sub\nEnd Class\nSet c = New C\nSet c = Nothing\n",
         "91\n"},
        {"Class C\nSub S\nMe\nEnd Sub\nEnd Class\nSet c = New C\nc.S\n",
         "Microsoft VBScript runtime error: Type mismatch"},
        {"Me 1, 2\n", "Microsoft VBScript runtime error: Type mismatch"},
        {"Class C\nPublic items(2)\nEnd Class\nSet c = New C\nc.items(1) = \"a\"\n"
         "WScript.Echo c.items(1), UBound(c.items)\n",
         "a 2\n"},
        {"Class C\nPublic Property Get P\nExit Property\nP = 1\nEnd Property\nEnd Class\n"
         "Set c = New C\nWScript.Echo IsEmpty(c.P)\n",
         "-1\n"},
        {"Class C\nSub Fail\nx = 1 / 0\nEnd Sub\nEnd Class\nSet c = New C\nOn Error Resume Next\n"
         "c.Fail\nWScript.Echo Err.Number\n",
         "11\n"},
    });
}

// The dialect of the language's regular expressions on PCRE2: $ ends the text only, empty
// matches move on by one, groups that took no part are Empty.
TEST(ScriptLanguage, RegExpMatchesAsTheLanguageDoes) {
    ExpectCases({
        {"Set re = New RegExp\nre.Pattern = \"^\\d+$\"\nWScript.Echo re.Test(\"12\"), "
         "re.Test(\"12\" & vbLf), re.Test(\"1a\")\n",
         "-1 0 0\n"},
        {"Set re = New RegExp\nre.Pattern = \"a*\"\nre.Global = True\n"
         "WScript.Echo re.Replace(\"baaac\", \"-\")\n",
         "-b--c-\n"},
        {"Set re = New RegExp\nre.Pattern = \"(a)|(b)\"\nSet m = re.Execute(\"b\")(0)\n"
         "WScript.Echo IsEmpty(m.SubMatches(0)), m.SubMatches(1), m.FirstIndex\n",
         "-1 b 0\n"},
        {"Set re = New RegExp\nre.Pattern = \"(\\w)(\\d)\"\nre.Global = True\n"
         "WScript.Echo re.Replace(\"a1 b2\", \"$2$1$$\"), re.Replace(\"x\", \"$9\")\n",
         "1a$ 2b$ x\n"},
        {"Set re = New RegExp\nre.Pattern = \"[\"\nx = re.Test(\"a\")\n",
         "Microsoft VBScript runtime error: Syntax error in regular expression"},
    });
}

TEST(ScriptLanguage, WithBlocksNameTheirObjectOnce) {
    ExpectCases({
        {"Set d = CreateObject(\"Scripting.Dictionary\")\nWith d\n.Add \"a\", 1\n"
         ".Item(\"b\") = 2\nWScript.Echo .Count, .Item(\"a\")\nEnd With\n",
         "2 1\n"},
        {"With 5\nEnd With\n", "Microsoft VBScript runtime error: Object required"},
    });
}

}  // namespace
}  // namespace tavrel::script
