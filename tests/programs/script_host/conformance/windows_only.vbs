' What Wine's cscript 8 lacks or gets wrong: each line's Windows output is in known-differences.
On Error Resume Next
WScript.Echo "string of a code: " & String(2, 66)
WScript.Echo "datediff: " & DateDiff("d", #1/1/2024#, #3/1/2024#) & " " & DateDiff("m", #1/31/2024#, #2/1/2024#) & " " & DateDiff("yyyy", #12/31/2023#, #1/1/2024#) & " " & DateDiff("n", #1:00:00 PM#, #2:30:00 PM#)
WScript.Echo "datepart: " & DatePart("q", #8/1/2024#) & " " & DatePart("y", #2/1/2024#) & " " & DatePart("w", #1/31/2024#)
WScript.Echo "isdate: " & IsDate("1/2/2024") & " " & IsDate("hello") & " " & IsDate(#1/2/2024#)
WScript.Echo "filter: " & Join(Filter(Array("ab", "cd", "abc"), "ab"), ",")
WScript.Echo "join: " & Join(Array("a", "b"), "-") & " " & Join(Split("x y z"), "+")
WScript.Echo "chrw: " & AscW(ChrW(8364)) & " " & Len(ChrW(233))
WScript.Echo "octal: " & &O17 & " " & &O777
WScript.Echo "typename nothing: " & TypeName(Nothing) & " " & TypeName(CreateObject("Scripting.Dictionary"))
Dim dynamic()
ReDim dynamic(2)
dynamic(2) = "kept"
ReDim Preserve dynamic(5)
WScript.Echo "preserve: " & UBound(dynamic) & " " & dynamic(2)
ReDim dynamic(1)
WScript.Echo "redim clears: " & IsEmpty(dynamic(2 - 1)) & " " & UBound(dynamic)
Dim erased(3)
erased(0) = 1
Erase erased
WScript.Echo "erase fixed: " & UBound(erased) & " " & IsEmpty(erased(0))
ReDim none(-1)
WScript.Echo "empty array: " & UBound(none)
Dim fixed(1)
ReDim fixed(2)
WScript.Echo "fixed redim: " & Err.Number
Err.Clear
WScript.Echo "formatnumber large: " & FormatNumber(1E+20)
Set d = CreateObject("Scripting.Dictionary")
d("k") = 1
WScript.Echo "index a call: " & d.Items()(0) & " " & Split("a,b", ",")(1)
shadowed = 1
Sub DefineGlobals
    Dim shadowed
    shadowed = 2
    ExecuteGlobal "shadowed = shadowed + 10 : Dim declaredThere : declaredThere = 6"
    Execute "localThere = 4"
    WScript.Echo "execute in a procedure: " & localThere & " " & shadowed
End Sub
DefineGlobals
WScript.Echo "executeglobal in a procedure: " & shadowed & " " & declaredThere & " " & IsEmpty(localThere)
WScript.Echo "END windows_only"
