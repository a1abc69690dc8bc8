' And, Or, Xor, Eqv, Imp and Not with Null and Empty: TypeName and value of each result.
Function Shown(v)
    Shown = TypeName(v) & " " & v
End Function
WScript.Echo "true with null: " & Shown(True Or Null) & ", " & Shown(True Imp Null) & ", " & Shown(True Xor Null) & ", " & Shown(True Eqv Null)
WScript.Echo "false with null: " & Shown(False Or Null) & ", " & Shown(False Imp Null) & ", " & Shown(False Xor Null) & ", " & Shown(False Eqv Null)
WScript.Echo "null with null: " & Shown(Null And Null) & ", " & Shown(Null Or Null) & ", " & Shown(Null Xor Null) & ", " & Shown(Null Imp Null)
WScript.Echo "null and true: " & Shown(Null And True)
WScript.Echo "not null: " & Shown(Not Null)
WScript.Echo "empty: " & Shown(Empty And True) & ", " & Shown(Empty Or False) & ", " & Shown(Empty Xor 5) & ", " & Shown(Empty Eqv 5) & ", " & Shown(Empty Imp Empty) & ", " & Shown(Not Empty)
WScript.Echo "with empty: " & Shown(True And Empty) & ", " & Shown(12 Or Empty) & ", " & Shown(5 Imp Empty) & ", " & Shown(-1 Eqv Empty)
WScript.Echo "numbers with null: " & Shown(5 Xor Null) & ", " & Shown(Null Eqv 5) & ", " & Shown(5 Imp Null)
WScript.Echo "and with null: " & Shown(True And Null) & ", " & Shown(False And Null) & ", " & Shown(Null And False) & ", " & Shown(0 And Null) & ", " & Shown(Null And 6)
WScript.Echo "or with null: " & Shown(Null Or -1) & ", " & Shown(Null Or 5) & ", " & Shown(Empty Or Null) & ", " & Shown(Null Or True)
WScript.Echo "null imp: " & Shown(Null Imp True) & ", " & Shown(Null Imp False) & ", " & Shown(Null Imp -1) & ", " & Shown(0 Imp Null)
WScript.Echo "END logic"
