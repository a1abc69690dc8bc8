' The main job, as an automation client does it: records a few seconds from the default input
' under a key, plays the clip back, and saves it as MP3 through the Save dialog.
' Arguments: seconds to record (default 3), the file name the Save dialog proposes
' (default demo.mp3). Exit code 0, or 1 when a call failed.
Option Explicit
Dim rec, seconds, fileName
seconds = 3
fileName = "demo.mp3"
If WScript.Arguments.Count > 0 Then seconds = CDbl(WScript.Arguments(0))
If WScript.Arguments.Count > 1 Then fileName = WScript.Arguments(1)

On Error Resume Next
Set rec = CreateObject("Tavrel.Record")
If Err.Number <> 0 Then
    WScript.Echo "cannot create Tavrel.Record: error " & Err.Number & " " & Err.Description
    WScript.Quit 1
End If

WScript.Echo "recording " & seconds & " s from the default input under the key ""demo"""
rec.StartRecord "demo"
WScript.Sleep CLng(seconds * 1000)
rec.StopRecord
WScript.Echo "playing it back on the default output"
rec.PlayRecord "demo"
WScript.Sleep CLng(seconds * 1000) + 300
rec.StopPlay
WScript.Echo "saving it as MP3; the Save dialog proposes " & fileName
rec.SaveRecord fileName
If Err.Number <> 0 Then
    WScript.Echo "a call failed: error " & Err.Number & " " & Err.Description
    WScript.Quit 1
End If
Set rec = Nothing
WScript.Echo "done"
WScript.Quit 0
