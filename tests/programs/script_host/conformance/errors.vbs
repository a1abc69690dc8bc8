' Err and On Error: what is recorded, and where each handler applies.
On Error Resume Next
x = 1 / 0
WScript.Echo "number: " & Err.Number & " " & Err.Description
Err.Clear
WScript.Echo "cleared: " & Err.Number
Err.Raise 1000, "my source", "my text"
WScript.Echo "raised: " & Err.Number & " " & Err.Source & " " & Err.Description
Err.Clear
Err.Raise vbObjectError + 1
WScript.Echo "object error: " & (Err.Number - vbObjectError)
WScript.Echo "object error source: [" & Err.Source & "]"
Err.Clear
Set d = CreateObject("Scripting.Dictionary")
d.Add "k", 1
d.Add "k", 2
WScript.Echo "duplicate key: " & Err.Number & " " & Err.Source
Err.Clear
Err.Raise 1000
WScript.Echo "raised without source: " & Err.Number & " " & Err.Source
Err.Clear
d.Frobnicate
WScript.Echo "unknown member: " & Err.Number & " " & Err.Source & ": " & Err.Description
Err.Clear
Sub Failing
    x = 1 / 0
    WScript.Echo "not reached"
End Sub
Failing
WScript.Echo "caller goes on: " & Err.Number
Err.Clear
Sub Handling
    On Error Resume Next
    x = 1 / 0
    WScript.Echo "inside: " & Err.Number
End Sub
Handling
WScript.Echo "after handler: " & Err.Number
On Error GoTo 0
WScript.Echo "END errors"
