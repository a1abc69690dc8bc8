' Arrays: fixed and dynamic, of more than one rank, resized, erased and walked.
Dim fixed(3), grid(2, 4), i, text

fixed(0) = "a" : fixed(3) = "d"
WScript.Echo "fixed: " & LBound(fixed) & " " & UBound(fixed) & " " & fixed(0) & fixed(3) & " " & IsEmpty(fixed(1))
grid(2, 4) = 24
WScript.Echo "grid: " & UBound(grid, 1) & " " & UBound(grid, 2) & " " & grid(2, 4)
text = ""
For Each i In Array(3, 1, 2)
    text = text & i
Next
WScript.Echo "for each: " & text
WScript.Echo "isarray: " & IsArray(fixed) & " " & IsArray(1) & " " & VarType(fixed) & " " & TypeName(Array(1))
Dim copy
copy = Array(1, 2)
text = copy
text(0) = 9
WScript.Echo "copies: " & copy(0) & " " & text(0)
On Error Resume Next
i = fixed(4)
WScript.Echo "out of range: " & Err.Number & " " & Err.Description
Err.Clear
i = UBound(5)
WScript.Echo "ubound of no array: " & Err.Number
On Error GoTo 0
WScript.Echo "split: " & UBound(Split("a,b,,c", ",")) & " " & Split("a,b,,c", ",")(3) & " " & UBound(Split("")) & " " & UBound(Split("a b c", " ", 2))
WScript.Echo "END arrays"
