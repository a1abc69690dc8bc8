Option Explicit
Dim rec, k : k = "a" & 1.5
On Error Resume Next
Set rec = CreateObject("Tavrel.Record")
rec.StartRecord k
rec.StopRecord()
If Err.Number <> 0 Then WScript.Quit 1 Else WScript.Echo "ok"
For i = 1 To 3 Step 2 : Call rec.PlayRecord(k) : Next
If Not (1 < 2 And &H10 >= 3) Then
  x = -2 ^ 2 Mod 3 \ 1
ElseIf x Then
Else
End If
WScript.Echo _
 "end"
Set rec = Nothing ' done
