' The string functions, with their optional arguments and edge cases.
WScript.Echo "trim: [" & Trim("  a b  ") & "][" & LTrim("  a ") & "][" & RTrim(" a  ") & "]"
WScript.Echo "left right: " & Left("hello", 2) & " " & Right("hello", 3) & " " & Left("hi", 9) & " [" & Left("hi", 0) & "]"
WScript.Echo "mid: " & Mid("hello", 2) & " " & Mid("hello", 2, 2) & " [" & Mid("hi", 9) & "]"
WScript.Echo "instr: " & InStr("abcabc", "c") & " " & InStr(4, "abcabc", "c") & " " & InStr(1, "ABC", "b", 1) & " " & InStr("abc", "") & " " & InStr("abc", "z") & " " & InStr(9, "abc", "a")
WScript.Echo "instrrev: " & InStrRev("abcabc", "b") & " " & InStrRev("abcabc", "b", 4) & " " & InStrRev("abc", "z")
WScript.Echo "replace: " & Replace("a.b.c", ".", "/") & " " & Replace("aXbxc", "x", "-", 1, -1, vbTextCompare) & " " & Replace("a.b.c", ".", "", 1, 1)
WScript.Echo "case: " & LCase("AbC") & " " & UCase("aBc")
WScript.Echo "len: " & Len("abc") & " " & Len("") & " " & Len(123) & " " & IsNull(Len(Null))
WScript.Echo "chr asc: " & Chr(65) & Chr(97) & " " & Asc("A") & " " & Asc("abc")
WScript.Echo "space string: [" & Space(3) & "] " & String(3, "x")
WScript.Echo "strcomp: " & StrComp("a", "b") & " " & StrComp("b", "a") & " " & StrComp("a", "a") & " " & StrComp("A", "a", 1) & " " & StrComp("A", "a")
WScript.Echo "strreverse: " & StrReverse("abc") & " [" & StrReverse("") & "]"
WScript.Echo "constants: " & Len(vbCrLf) & " " & Asc(vbTab) & " " & Asc(vbCr) & " " & Asc(vbLf) & " " & vbTextCompare & " " & vbBinaryCompare
WScript.Echo "hex oct: " & Hex(255) & " " & Hex(-1) & " " & Hex(65536)
On Error Resume Next
x = Left("a", -1)
WScript.Echo "left negative: " & Err.Number
Err.Clear
x = Mid("a", 0)
WScript.Echo "mid zero: " & Err.Number
Err.Clear
x = Chr(300)
WScript.Echo "chr 300: " & Err.Number
Err.Clear
x = Asc("")
WScript.Echo "asc empty: " & Err.Number
On Error GoTo 0
WScript.Echo "END strings"
