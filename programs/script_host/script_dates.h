// Dates as VBScript holds them: days since 30 December 1899, the time of day as the fraction
// (negative dates count the days back, the fraction still forward). Text in the form of the
// United States English locale, as scripts under cscript print it by default.
#pragma once

#include <string>

namespace tavrel::script {

struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// False outside the years 100 to 9999 or for a day the month does not have.
bool DateFromParts(const DateParts& parts, double& date);
// Day and month beyond their ranges roll over (DateSerial(2024, 14, 0)); false outside the years.
bool DateFromRollingParts(long long year, long long month, long long day, double& date);
DateParts PartsOfDate(double date);
// 1 for Sunday.
int WeekdayOfDate(double date);
// Seconds since midnight of the day's fraction, rounded to the second.
long long SecondsOfDay(double date);

// Text as a date literal or CDate takes it: "1/15/2024", "2024-01-15", "January 15, 2024",
// "15 Jan 2024", "10:30", "10:30:15 PM", "1/15/2024 10:30 AM".
bool ParseDateText(const std::string& text, double& date);

// "1/15/2024 10:30:00 PM"; the date alone at midnight, the time alone on 30 December 1899.
std::string DateText(double date);
std::string LongDateText(double date);   // "Monday, January 15, 2024"
std::string ShortDateText(double date);  // "1/15/2024"
std::string LongTimeText(double date);   // "10:30:00 PM"
std::string ShortTimeText(double date);  // "22:30"

const char* MonthName(int month, bool abbreviated);
const char* WeekdayName(int weekday, bool abbreviated);  // 1 for Sunday

}  // namespace tavrel::script
