x = "ab"
Do
x = x & x
Loop
