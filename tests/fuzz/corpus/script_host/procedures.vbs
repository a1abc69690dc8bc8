Function Twice(ByVal n)
    Twice = n * 2
End Function
Sub Bump(n)
    n = n + 1
    If n > 3 Then Exit Sub
End Sub
Dim r, v
v = 1
Bump v
Set r = CreateObject("Tavrel.Record.1")
r.PlayRecord "x" : r.PausePlay : r.ResumePlay : r.StopPlay
r.SaveRecord "clip.mp3"
Do Until v > 10
    v = Twice(v)
Loop
On Error Resume Next
Err.Raise 5, "here", "what"
WScript.Echo Err.Number, Err.Description, Err.Source, Len("abc"), WScript.Arguments(0)
Err.Clear
WScript.Sleep 10
x = CreateObject("Nothing.Here")
WScript.Echo CStr(Timer >= 0) & Chr(65) & UCase("b") & Mid("hello", 2, 3), 1 / 0, "a" + 1
