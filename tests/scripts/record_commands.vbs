' Every IRecord method through late binding, with and without parentheses, with string and
' number arguments, and the calls that the component ignores. Each call must succeed.
' Exit code: 0, or the number of the first stage that failed. Output: one line per stage.
Option Explicit
Dim rec, key, stage
On Error Resume Next

stage = 1
Set rec = CreateObject("Tavrel.Record")
If Err.Number <> 0 Then WScript.Quit stage

' Nothing recorded or playing yet: ignored.
stage = 2
rec.StopRecord
If Err.Number <> 0 Then WScript.Quit stage
stage = 3
rec.PausePlay()
If Err.Number <> 0 Then WScript.Quit stage
stage = 4
rec.ResumePlay
If Err.Number <> 0 Then WScript.Quit stage
stage = 5
Call rec.StopPlay()
If Err.Number <> 0 Then WScript.Quit stage
stage = 6
rec.PlayRecord "unknown"
If Err.Number <> 0 Then WScript.Quit stage
WScript.Echo "ignored calls accepted"

key = "tone"
stage = 7
rec.StartRecord key
If Err.Number <> 0 Then WScript.Quit stage
WScript.Sleep 300
' Wine's script host has no Sleep; its error is not the component's.
Err.Clear
stage = 8
rec.StopRecord()
If Err.Number <> 0 Then WScript.Quit stage
stage = 9
rec.PlayRecord(key)
If Err.Number <> 0 Then WScript.Quit stage
stage = 10
rec.PausePlay
If Err.Number <> 0 Then WScript.Quit stage
stage = 11
rec.ResumePlay()
If Err.Number <> 0 Then WScript.Quit stage
WScript.Sleep 100
Err.Clear
stage = 12
rec.StopPlay
If Err.Number <> 0 Then WScript.Quit stage
WScript.Echo "recorded and played " & key

' A number as the key is passed on as its text.
stage = 13
rec.StartRecord 5
If Err.Number <> 0 Then WScript.Quit stage
stage = 14
rec.StopRecord
If Err.Number <> 0 Then WScript.Quit stage
stage = 15
rec.PlayRecord 5
If Err.Number <> 0 Then WScript.Quit stage
stage = 16
rec.StopPlay
If Err.Number <> 0 Then WScript.Quit stage
WScript.Echo "number keys accepted"

stage = 17
Set rec = Nothing
If Err.Number <> 0 Then WScript.Quit stage
WScript.Quit 0
