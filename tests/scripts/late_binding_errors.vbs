' The errors a script sees from late binding: an unknown member, wrong argument counts, a class
' that is not registered. The version-dependent ProgID works as well.
' Exit code: 0, or the number of the first step whose result was not the expected one.
Option Explicit
Dim rec, other, expected
On Error Resume Next

Set rec = CreateObject("Tavrel.Record.1")
If Err.Number <> 0 Then WScript.Quit 1

rec.Frobnicate
WScript.Echo "unknown member:", Err.Number
If Err.Number <> 438 Then WScript.Quit 2
Err.Clear

rec.PlayRecord
WScript.Echo "missing argument:", Err.Number
If Err.Number <> 450 Then WScript.Quit 3
Err.Clear

' Wine's oleaut32 accepts an argument too many: run there, the script is given the argument
' "extra-argument-accepted".
expected = 450
If WScript.Arguments.Count > 0 Then
    If WScript.Arguments.Item(0) = "extra-argument-accepted" Then expected = 0
End If
rec.StopRecord "extra"
WScript.Echo "extra argument:", Err.Number
If Err.Number <> expected Then WScript.Quit 4
Err.Clear

Set other = CreateObject("Tavrel.NoSuchClass")
WScript.Echo "unregistered class:", Err.Number
If Err.Number <> 429 Then WScript.Quit 5
If IsObject(other) Then WScript.Quit 6
Err.Clear

' After errors the object still works.
rec.StopPlay
If Err.Number <> 0 Then WScript.Quit 7
Set rec = Nothing
WScript.Quit 0
