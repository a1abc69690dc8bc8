' VBScript.RegExp: tests, matches with their groups, replacements.
Set re = New RegExp
re.Pattern = "(\w+)@(\w+)\.com"
re.Global = True
re.IgnoreCase = True
s = "Mail a@b.com or C@D.COM now"
WScript.Echo "test: " & re.Test(s) & " " & re.Test("none here")
Set ms = re.Execute(s)
WScript.Echo "count: " & ms.Count
WScript.Echo "first: " & ms(0).Value & " " & ms(0).FirstIndex & " " & ms(0).Length & " " & ms(0).SubMatches(1)
text = ""
For Each m In ms
    text = text & m.Value & ";"
Next
WScript.Echo "for each: " & text
WScript.Echo "replace: " & re.Replace(s, "<$2:$1>")
re.Global = False
WScript.Echo "replace first: " & re.Replace(s, "[$&]")
re.Pattern = "^\d+$"
WScript.Echo "anchors: " & re.Test("123") & " " & re.Test("12a") & " " & re.Test("123" & vbLf)
re.Multiline = True
re.Global = True
re.Pattern = "^x"
WScript.Echo "multiline: " & re.Execute("x1" & vbLf & "x2").Count
re.Pattern = "("
On Error Resume Next
x = re.Test("a")
WScript.Echo "bad pattern: " & Err.Number
WScript.Echo "END regexp"
