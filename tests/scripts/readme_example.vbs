' Records two seconds from the default sound input and plays them back:
'   cscript //nologo readme_example.vbs
Option Explicit
Dim recorder
Set recorder = CreateObject("Tavrel.Record")
recorder.StartRecord "greeting"
Wait 2
recorder.StopRecord
recorder.PlayRecord "greeting"
Wait 2.5
WScript.Echo "recorded and played back ""greeting"""

' WScript.Sleep, or where the script host lacks it (Wine's cscript) a watch on the clock.
Sub Wait(seconds)
    Dim deadline
    deadline = Timer + seconds
    On Error Resume Next
    WScript.Sleep seconds * 1000
    If Err.Number <> 0 Then
        Do While Timer < deadline And Timer > deadline - seconds - 1
        Loop
    End If
End Sub
