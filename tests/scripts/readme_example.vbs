' Records two seconds from the default sound input and plays them back:
'   cscript //nologo readme_example.vbs
Option Explicit
Dim recorder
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
On Error GoTo 0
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
