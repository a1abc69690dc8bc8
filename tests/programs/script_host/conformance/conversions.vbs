' Conversions, types and math.
WScript.Echo "cint clng: " & CInt("12") & " " & CLng(2.5) & " " & CLng(3.5) & " " & CInt(-2.5) & " " & CLng("&H10")
WScript.Echo "cdbl cstr: " & CDbl("1.5") & " " & CStr(12) & " " & CStr(True) & " " & CBool(1) & " " & CBool("False")
WScript.Echo "cbyte: " & CByte(255) & " " & TypeName(CByte(1)) & " " & TypeName(CSng(1.5)) & " " & TypeName(CCur(1))
WScript.Echo "typename: " & TypeName(1) & " " & TypeName(70000) & " " & TypeName(1.5) & " " & TypeName("s") & " " & TypeName(True) & " " & TypeName(Empty) & " " & TypeName(Null)
WScript.Echo "vartype: " & VarType(1) & " " & VarType(70000) & " " & VarType(1.5) & " " & VarType("s") & " " & VarType(True) & " " & VarType(Empty) & " " & VarType(Null) & " " & VarType(#1/1/2024#)
WScript.Echo "isnumeric: " & IsNumeric("12") & " " & IsNumeric("1e3") & " " & IsNumeric("x") & " " & IsNumeric(Empty) & " " & IsNumeric(Null)
WScript.Echo "isempty isnull isobject: " & IsEmpty(Empty) & " " & IsEmpty("") & " " & IsNull(Null) & " " & IsObject(Nothing) & " " & IsObject(1)
WScript.Echo "int fix: " & Int(2.7) & " " & Int(-2.7) & " " & Fix(2.7) & " " & Fix(-2.7)
WScript.Echo "abs sgn sqr: " & Abs(-3) & " " & Abs(2.5) & " " & Sgn(-4) & " " & Sgn(0) & " " & Sgn(9) & " " & Sqr(16)
WScript.Echo "exp log: " & Exp(0) & " " & Log(1) & " " & Round(Exp(1), 4) & " " & Round(Log(10), 4)
WScript.Echo "trig: " & Sin(0) & " " & Cos(0) & " " & Tan(0) & " " & Round(Atn(1) * 4, 6)
WScript.Echo "arith: " & (7 / 2) & " " & (7 \ 2) & " " & (7 Mod 3) & " " & (-7 Mod 3) & " " & (2 ^ 10) & " " & (1 / 3)
WScript.Echo "overflow to long: " & TypeName(32767 + 1) & " " & TypeName(CInt(1) * CInt(1))
WScript.Echo "text numbers: " & ("5" + 1) & " " & ("5" & 1) & " " & ("2" * "3")
WScript.Echo "formatnumber: " & FormatNumber(-1234.567) & " " & FormatNumber(0.5, 0) & " " & FormatNumber(2.5, 0) & " " & FormatNumber(1.005, 2) & " " & FormatNumber("12") & " " & FormatNumber(True) & " " & FormatNumber(Empty)
WScript.Echo "formatnumber options: " & FormatNumber(-0.25, 1, 0, -1, 0) & " " & FormatNumber(-1234.5, 3, -1, -1, 0) & " " & FormatNumber(1234.5, 0, 0, 0, -1) & " " & FormatNumber(0.5, 2, 0) & " " & FormatNumber(123456789, -1, , , -2)
WScript.Echo "formatnumber small: " & FormatNumber(0.004, 2) & " " & FormatNumber(-0.004, 2) & " " & FormatNumber(12345678.9) & " " & TypeName(FormatNumber(1))
WScript.Echo "formatcurrency: " & FormatCurrency(-1234.567) & " " & FormatCurrency(1234.5, , , 0) & " " & FormatCurrency(-5, 2, , 0) & " " & FormatCurrency(0.5, 2, 0)
WScript.Echo "formatpercent: " & FormatPercent(-0.1234) & " " & FormatPercent(1) & " " & FormatPercent(0.00005, 3)
On Error Resume Next
x = FormatNumber("abc")
WScript.Echo "formatnumber text: " & Err.Number
Err.Clear
x = FormatNumber(Null)
WScript.Echo "formatnumber null: " & Err.Number
Err.Clear
x = CInt(40000)
WScript.Echo "cint overflow: " & Err.Number
Err.Clear
x = 1 / 0
WScript.Echo "division by zero: " & Err.Number & " " & Err.Description
Err.Clear
x = "a" * 2
WScript.Echo "type mismatch: " & Err.Number & " " & Err.Description
Err.Clear
x = Sqr(-1)
WScript.Echo "sqr negative: " & Err.Number
On Error GoTo 0
WScript.Echo "END conversions"
