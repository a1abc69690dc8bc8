' Dates and times (United States English formats).
d = #1/31/2024 1:45:10 PM#
WScript.Echo "parts: " & Year(d) & " " & Month(d) & " " & Day(d) & " " & Hour(d) & " " & Minute(d) & " " & Second(d) & " " & Weekday(d)
WScript.Echo "text: " & d & " | " & #1/31/2024# & " | " & #1:45:10 PM#
WScript.Echo "dateserial: " & DateSerial(2024, 2, 29) & " " & DateSerial(2024, 13, 1) & " " & DateSerial(2024, 3, 0)
WScript.Echo "timeserial: " & TimeSerial(13, 5, 0) & " " & TimeSerial(0, 90, 0)
WScript.Echo "dateadd: " & DateAdd("d", 1, #1/31/2024#) & " " & DateAdd("m", 1, #1/31/2024#) & " " & DateAdd("yyyy", 1, #2/29/2024#) & " " & DateAdd("h", 2, d)
WScript.Echo "names: " & MonthName(1) & " " & MonthName(12, True) & " " & WeekdayName(1) & " " & WeekdayName(7, True)
WScript.Echo "cdate: " & CDate("2024-01-15") & " " & CDate("January 15, 2024") & " " & TypeName(CDate("1/2/2024"))
WScript.Echo "now: " & TypeName(Now) & " " & TypeName(Date) & " " & TypeName(Time) & " " & (Date <= Now)
WScript.Echo "formatdatetime: " & FormatDateTime(d, vbLongDate) & " | " & FormatDateTime(d, vbShortDate) & " | " & FormatDateTime(d, vbLongTime) & " | " & FormatDateTime(d, vbShortTime)
WScript.Echo "date arithmetic: " & (#1/2/2024# - #1/1/2024#) & " " & (#1/1/2024# + 1)
WScript.Echo "END dates"
