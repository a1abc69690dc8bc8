' Statements: one line per case, "label: value"; the marker at the end shows the script ran to it.
Option Explicit
Const TAKE_SECONDS = 5, PREFIX = "take"
Dim i, total, word, keys, key, result

WScript.Echo "const: " & TAKE_SECONDS & " " & PREFIX & TAKE_SECONDS

total = 0
For i = 1 To 10 Step 3
    total = total + i
Next
WScript.Echo "for step: " & total & " " & i

total = 0
For i = 10 To 1 Step -2
    total = total + i
Next
WScript.Echo "for down: " & total

keys = Array("a", "b", "c")
result = ""
For Each key In keys
    result = result & key
Next
WScript.Echo "for each: " & result

i = 0
While i < 4
    i = i + 1
Wend
WScript.Echo "while: " & i

i = 0
Do Until i >= 3
    i = i + 1
Loop
WScript.Echo "do until: " & i

i = 10
Do
    i = i + 1
Loop While i < 5
WScript.Echo "loop while: " & i

For Each word In Array("rec", "play", "save", "other")
    Select Case word
        Case "rec", "record"
            result = "R"
        Case "play"
            result = "P"
        Case Else
            result = "?"
    End Select
    WScript.Echo "select " & word & ": " & result
Next

If TAKE_SECONDS > 3 Then WScript.Echo "one-line if: yes" Else WScript.Echo "one-line if: no"
If TAKE_SECONDS < 3 Then
    WScript.Echo "block if: small"
ElseIf TAKE_SECONDS < 10 Then
    WScript.Echo "block if: medium"
Else
    WScript.Echo "block if: large"
End If

WScript.Echo "colon: " & 1 : WScript.Echo "colon two: " & _
    2

Sub Double(ByRef value)
    value = value * 2
End Sub
Sub Keep(ByVal value)
    value = value * 2
End Sub
i = 3
Double i
WScript.Echo "byref: " & i
Keep i
WScript.Echo "byval: " & i
Double (i)
WScript.Echo "parenthesized: " & i
Call Double(i)
WScript.Echo "call: " & i

Function Twice(n)
    If n < 0 Then
        Twice = 0
        Exit Function
    End If
    Twice = n * 2
End Function
WScript.Echo "function: " & Twice(4) & " " & Twice(-1)

Sub LaterDim()
    counter = 5
    Dim counter
    WScript.Echo "later dim: " & counter
End Sub
Dim counter
counter = 1
LaterDim
WScript.Echo "global untouched: " & counter

Dim d
Set d = CreateObject("Scripting.Dictionary")
With d
    .Add "x", 1
    .Item("y") = 2
    WScript.Echo "with: " & .Count & " " & .Item("y")
End With
WScript.Echo "is nothing: " & (d Is Nothing) & " " & (Nothing Is Nothing)

WScript.Echo "precedence: " & (-3 ^ 2) & " " & (2 + 3 * 4 ^ 2 / 8) & " " & (7 \ 2 Mod 3) & " " & (Not 1 = 2)
WScript.Echo "literals: " & &HFF & " " & &H10& & " " & 1.5E3 & " " & &HFFFF & " " & #1/15/2024#
WScript.Echo "logic: " & (6 And 3) & " " & (6 Or 3) & " " & (6 Xor 3) & " " & (True Eqv False) & " " & (False Imp True)
WScript.Echo "compare: " & ("abc" < "abd") & " " & (10 < 9) & " " & ("10" < "9")
WScript.Echo "concat: " & 1 & True & Null & "|" & Empty & "|"
WScript.Echo "null: " & IsNull(Null + 1) & " " & IsNull(Null & "") & " " & (Null = Null)
' Arguments to a class's methods: variables, fields and array elements go by reference.
Class Accumulator
    Public field
    Public Sub Bump(v)
        v = v + 1
    End Sub
    Public Function Twice(v)
        v = v * 2
        Twice = v
    End Function
    Public Property Let Limit(v, w)
        v = v + w
    End Property
    Public Sub BumpOwn
        Bump field
        Me.Bump field
    End Sub
End Class
Dim tally, passed, twiceResult
Set tally = New Accumulator
passed = 1
tally.Bump passed
WScript.Echo "method by reference: " & passed
tally.Bump (passed)
WScript.Echo "method in parentheses: " & passed
Call tally.Bump(passed)
twiceResult = tally.Twice(passed)
WScript.Echo "call and function: " & passed & " " & twiceResult
With tally
    .Bump passed
End With
tally.Limit(passed) = 10
WScript.Echo "with and property let: " & passed
Dim elements(2)
elements(1) = 5
tally.Bump elements(1)
Double elements(2 - 1)
WScript.Echo "array elements: " & elements(1)
tally.field = 10
tally.BumpOwn
tally.Bump tally.field
WScript.Echo "field: " & tally.field
WScript.Echo "END statements"
