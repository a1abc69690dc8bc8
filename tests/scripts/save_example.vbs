' Records two seconds from the default sound input and saves them as an MP3 file; the Save
' dialog asks where (lame_enc.dll must be where Tavrel.DLL finds it):
'   cscript //nologo save_example.vbs
Option Explicit
Dim recorder, started, elapsed
On Error Resume Next
Set recorder = CreateObject("Tavrel.Record")
If Err.Number <> 0 Then
    WScript.Echo "Tavrel.Record could not be created (" & Err.Description & ")."
    WScript.Echo "Register Tavrel.DLL first: in a command prompt opened in the unpacked folder,"
    WScript.Echo "    regsvr32 /n /i:user x64\Tavrel.DLL"
    WScript.Echo "(x86\Tavrel.DLL, through C:\Windows\SysWOW64\regsvr32.exe, for a 32-bit script"
    WScript.Echo "host); README.txt says more."
    WScript.Quit 1
End If
Err.Clear
recorder.StartRecord "clip"
If Err.Number <> 0 Then
    WScript.Echo "StartRecord failed: " & Err.Description
    WScript.Quit 3
End If
started = Timer
Wait 2
recorder.StopRecord
elapsed = Timer - started
WScript.Echo "recorded " & CLng(elapsed * 1000) & " ms"
Err.Clear
recorder.SaveRecord "clip.mp3"
If Err.Number <> 0 Then
    WScript.Echo "SaveRecord failed: " & Err.Description
    WScript.Quit 2
End If
WScript.Echo "saved"
' A moment with the script host still running, so that a window left open could be seen.
Wait 1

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
