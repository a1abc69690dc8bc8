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
