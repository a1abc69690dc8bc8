' Scripting.Dictionary and a script's own classes.
Set d = CreateObject("Scripting.Dictionary")
d.Add "b", 1
d("a") = 2
d.Item("c") = 3
WScript.Echo "count: " & d.Count & " " & d("a") & " " & d.Exists("c") & " " & d.Exists("z")
text = ""
For Each k In d
    text = text & k & "=" & d(k) & ";"
Next
WScript.Echo "for each: " & text
keys = d.Keys
items = d.Items
WScript.Echo "keys: " & UBound(keys) & " " & keys(0) & " " & items(2)
d.Remove "b"
d.Key("c") = "C"
WScript.Echo "after remove: " & d.Count & " " & d.Exists("C")
x = d("missing")
WScript.Echo "read adds: " & d.Count & " " & IsEmpty(x)
d(1) = "number"
d("1") = "text"
WScript.Echo "typed keys: " & d(1) & " " & d("1")
On Error Resume Next
d.Add "a", 5
WScript.Echo "add existing: " & Err.Number
Err.Clear
d.Remove "nothing here"
WScript.Echo "remove missing: " & Err.Number
On Error GoTo 0
d.RemoveAll
WScript.Echo "removeall: " & d.Count
Set e = CreateObject("Scripting.Dictionary")
e.CompareMode = vbTextCompare
e("Key") = 1
WScript.Echo "text mode: " & e.Exists("KEY") & " " & e.CompareMode

Class Take
    Private m_name
    Public Length
    Private Sub Class_Initialize
        m_name = "none"
        Length = 0
    End Sub
    Public Property Get Name
        Name = m_name
    End Property
    Public Property Let Name(value)
        m_name = UCase(value)
    End Property
    Public Function Describe(prefix)
        Describe = prefix & m_name & ":" & Length
    End Function
    Public Sub Grow(n)
        Length = Length + n
    End Sub
End Class
Set t = New Take
t.Name = "first"
t.Grow 5
WScript.Echo "class: " & t.Name & " " & t.Length & " " & t.Describe("#")
Set u = t
WScript.Echo "same object: " & (u Is t)
WScript.Echo "END objects"
