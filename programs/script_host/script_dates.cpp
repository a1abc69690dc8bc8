/*
 * Converts between calendar dates, day-count values and their text. Two calendar routines count
 * days from 1 January 1970, and kEpoch shifts that count so that day 0 is 30 December 1899. Text
 * goes through Split into pieces, which ParseDateText sorts into date numbers, time numbers and
 * words before DateFromParts checks the day and builds the value. In the other direction the text
 * functions take their fields from PartsOfDate, which rounds to whole seconds. Functions that can
 * fail return false and leave the output date as it was.
 */
#include "script_dates.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "script_names.h"

namespace tavrel::script {
namespace {

// Days from 1 January 1970 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as months 10 and 11 of the year before, so a leap day is the last
    // day of its counting year and shifts no later month. 1 January 1970 becomes year 1969, day
    // 306, and the result is 0.
    y -= m <= 2;
    // Integer division rounds toward zero, so a negative year is first moved down by 399: year -1
    // gives era -1 and year 399 within it, which keeps the unsigned values below from wrapping.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * m + 2) / 5 gives the days before a month: 0 for March, 31 for
    // April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil, using the same 400-year eras of 146097 days and years that start
// in March.
void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so that dividing by 365 gives the year of the era. The last day,
    // 146096, becomes 146096 - 100 + 4 - 1 = 145999 and so year 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// 30 December 1899 counted from 1 January 1970.
const long long kEpoch = DaysFromCivil(1899, 12, 30);

// The month must already be 1 to 12, as it indexes the table; DateFromParts tests the month before
// it calls this.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Six in the morning of 29 December 1899 is day -1 and 21600 seconds, which gives -1.25 and not
// -0.75.
double Combine(long long days, long long seconds) {
    const double fraction = static_cast<double>(seconds) / 86400.0;
    // The fraction counts forward from the day, also before 1899.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The words and numbers of a date's text.
struct Piece {
    bool number;
    long long value;
    std::string word;  // lower case
    char after;        // the separator that follows: '/', '-', ':', ' ', ',', '.' or 0
};

// Fails on more than nine digits in a row, on a character it doesn't know and on text with no
// pieces. A separator is taken only directly after a number or word, so "10: 30" passes and "10
// :30" does not.
bool Split(const std::string& text, std::vector<Piece>& pieces) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c) || c == ',') {
            // A space or comma counts as the separator only if none was stored yet; in "10: 30"
            // the colon stays, and 30 is still seen as minutes.
            if (!pieces.empty() && pieces.back().after == 0) {
                pieces.back().after = ' ';
            }
            ++i;
            continue;
        }
        Piece piece{false, 0, {}, 0};
        if (std::isdigit(c)) {
            piece.number = true;
            std::size_t digits = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                // Nine digits at most keep each number within an int, which the casts at the end
                // of ParseDateText rely on.
                if (++digits > 9) {
                    return false;
                }
                piece.value = piece.value * 10 + (text[i++] - '0');
            }
        } else if (std::isalpha(c)) {
            while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
                piece.word +=
                    static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
            }
        } else {
            return false;
        }
        if (i < text.size() &&
            (text[i] == '/' || text[i] == '-' || text[i] == ':' || text[i] == '.')) {
            piece.after = text[i++];
        }
        pieces.push_back(piece);
    }
    return !pieces.empty();
}

// Returns 1 to 12, or 0 for a word that is neither a full month name nor its three-letter form;
// "sept" gives 0.
int MonthOfWord(const std::string& word) {
    for (int m = 0; m < 12; ++m) {
        if (word == Lower(kMonths[m]) || word == Lower(kShortMonths[m])) {
            return m + 1;
        }
    }
    return 0;
}

// Two-digit years split at 30: 29 becomes 2029, 30 becomes 1930, and 100 or more stays as given.
long long FullYear(long long year) {
    if (year < 30) {
        return 2000 + year;
    }
    if (year < 100) {
        return 1900 + year;
    }
    return year;
}

}  // namespace

// The time fields are not checked here; ParseDateText checks its own before the call. 15 January
// 2024 at 10:30 gives day 45306 plus 37800 / 86400, so 45306.4375.
bool DateFromParts(const DateParts& parts, double& date) {
    if (parts.year < 100 || parts.year > 9999 || parts.month < 1 || parts.month > 12 ||
        parts.day < 1 || parts.day > DaysInMonth(parts.year, parts.month)) {
        return false;
    }
    const long long days = DaysFromCivil(parts.year, static_cast<unsigned>(parts.month),
                                         static_cast<unsigned>(parts.day)) -
                           kEpoch;
    date = Combine(days, parts.hour * 3600LL + parts.minute * 60LL + parts.second);
    return true;
}

// Months roll over first, then days are added to the first of the resulting month. For (2024, 14,
// 0) that is 1 February 2025 plus 0 - 1 days, so 31 January 2025.
bool DateFromRollingParts(long long year, long long month, long long day, double& date) {
    // Widened before the months roll, so year 29 with month 13 is January 2030.
    year = FullYear(year);
    // The two branches together round down: month 0 is December of the year before, month -11 its
    // January, and month -12 December two years back.
    year += (month - 1) >= 0 ? (month - 1) / 12 : -((12 - month) / 12);
    month = ((month - 1) % 12 + 12) % 12 + 1;
    if (year < 100 || year > 9999) {
        return false;
    }
    const long long days = DaysFromCivil(year, static_cast<unsigned>(month), 1) - kEpoch + day - 1;
    int y = 0, m = 0, d = 0;
    CivilFromDays(days + kEpoch, y, m, d);
    // The days can carry the date over the limit after the first year test has passed: 32 December
    // 9999 is refused here.
    if (y < 100 || y > 9999) {
        return false;
    }
    date = static_cast<double>(days);
    return true;
}

// The sign is dropped because the fraction counts forward on negative dates too: -1.25 gives
// 21600. Rounding can return a full 86400, which PartsOfDate handles.
long long SecondsOfDay(double date) {
    const double fraction = std::fabs(date - std::trunc(date));
    return std::llround(fraction * 86400.0);
}

DateParts PartsOfDate(double date) {
    long long days = static_cast<long long>(std::trunc(date));
    long long seconds = SecondsOfDay(date);
    // A fraction just short of a whole day rounds up to 86400 seconds, which would otherwise show
    // as hour 24.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += date >= 0 ? 1 : -1;
    }
    DateParts parts;
    CivilFromDays(days + kEpoch, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    return parts;
}

// Day 0 gives 6 + 1 = 7, Saturday, and day 45306 gives 2, Monday. The second modulo keeps the
// result in range for negative days, where % gives a negative remainder: day -8 gives 6, Friday.
int WeekdayOfDate(double date) {
    const long long days = static_cast<long long>(std::trunc(date));
    // 30 December 1899 was a Saturday.
    return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

// First sorts the pieces by kind, then settles the time, then decides from the count and size of
// the date numbers which is year, month and day.
bool ParseDateText(const std::string& text, double& date) {
    std::vector<Piece> pieces;
    if (!Split(text, pieces)) {
        return false;
    }
    std::vector<long long> dateNumbers;
    int monthWord = 0;
    long long time[3] = {0, 0, 0};
    int timeCount = 0;
    int meridiem = 0;  // 1 AM, 2 PM
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (!piece.number) {
            if (piece.word == "am" || piece.word == "a") {
                meridiem = 1;
            } else if (piece.word == "pm" || piece.word == "p") {
                meridiem = 2;
            } else if (const int month = MonthOfWord(piece.word); month != 0 && monthWord == 0) {
                monthWord = month;
            } else {
                // A second month name also lands here and is refused. A weekday name is accepted
                // but not compared with the date.
                bool weekday = false;
                for (int d = 0; d < 7; ++d) {
                    weekday = weekday || piece.word == Lower(kDays[d]) ||
                              piece.word == Lower(kShortDays[d]);
                }
                if (!weekday) {
                    return false;
                }
            }
            continue;
        }
        // Each number next to a colon belongs to the time. In "1/15/2024 10:30" the 2024 is
        // followed by a space, so only 10 and 30 qualify.
        const bool timePart = piece.after == ':' || (i > 0 && pieces[i - 1].after == ':');
        if (timePart) {
            if (timeCount == 3) {
                return false;
            }
            time[timeCount++] = piece.value;
        } else {
            dateNumbers.push_back(piece.value);
        }
    }
    if (timeCount == 1 && meridiem == 0) {
        return false;
    }
    if (meridiem != 0) {
        // Without a colon, a number counts as the hour only if it stands alone with AM or PM;
        // "1/15/2024 3 PM" leaves timeCount at 0 and fails below.
        if (timeCount == 0 && !dateNumbers.empty() && monthWord == 0 && dateNumbers.size() == 1) {
            time[0] = dateNumbers.back();  // "3 PM"
            dateNumbers.clear();
            timeCount = 1;
        }
        if (timeCount == 0 || time[0] > 12 || time[0] == 0) {
            return false;
        }
        // The modulo turns 12 into 0 first, so 12 AM is hour 0, 12 PM is 12 and 3 PM is 15.
        time[0] = time[0] % 12 + (meridiem == 2 ? 12 : 0);
    }
    if (time[0] > 23 || time[1] > 59 || time[2] > 59) {
        return false;
    }
    DateParts parts;
    parts.hour = static_cast<int>(time[0]);
    parts.minute = static_cast<int>(time[1]);
    parts.second = static_cast<int>(time[2]);
    // Day 0 is the default, so text with only a time yields just the fraction: "10:30" gives
    // 0.4375.
    long long year = 1899, month = 12, day = 30;
    if (monthWord != 0) {
        month = monthWord;
        // A month name needs exactly two numbers. One above 31 in front must be the year;
        // otherwise the day comes first.
        if (dateNumbers.size() == 2) {
            day = dateNumbers[0] > 31 ? dateNumbers[1] : dateNumbers[0];
            year = dateNumbers[0] > 31 ? dateNumbers[0] : dateNumbers[1];
        } else {
            return false;
        }
        year = FullYear(year);
    } else if (dateNumbers.size() == 3) {
        if (dateNumbers[0] > 31) {  // 2024-01-15
            year = dateNumbers[0];
            month = dateNumbers[1];
            day = dateNumbers[2];
        } else {  // 1/15/2024, and 15/1/2024 where the first cannot be a month
            month = dateNumbers[0];
            day = dateNumbers[1];
            year = FullYear(dateNumbers[2]);
            // Swaps only if that gives a possible month. 5/6/2024 stays 6 May, and 15/20/2024 is
            // left for DateFromParts to refuse.
            if (month > 12 && day <= 12) {
                std::swap(month, day);
            }
        }
    } else if (!dateNumbers.empty()) {
        return false;
    } else if (timeCount == 0) {
        // Words alone, such as "Monday", make no date.
        return false;
    }
    parts.year = static_cast<int>(year);
    parts.month = static_cast<int>(month);
    parts.day = static_cast<int>(day);
    return DateFromParts(parts, date);
}

std::string ShortDateText(double date) {
    const DateParts parts = PartsOfDate(date);
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d/%d", parts.month, parts.day, parts.year);
    return text;
}

std::string LongDateText(double date) {
    const DateParts parts = PartsOfDate(date);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %s %d, %d", kDays[WeekdayOfDate(date) - 1],
                  kMonths[parts.month - 1], parts.day, parts.year);
    return text;
}

std::string LongTimeText(double date) {
    const DateParts parts = PartsOfDate(date);
    char text[32];
    // Hours 0 and 12 both show as 12, and 22 shows as 10.
    const int hour = parts.hour % 12 == 0 ? 12 : parts.hour % 12;
    std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour, parts.minute, parts.second,
                  parts.hour < 12 ? "AM" : "PM");
    return text;
}

std::string ShortTimeText(double date) {
    const DateParts parts = PartsOfDate(date);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", parts.hour, parts.minute);
    return text;
}

// Midnight is tested first, so the value 0 prints as "12/30/1899" and not as a time.
std::string DateText(double date) {
    const bool hasTime = SecondsOfDay(date) != 0;
    const bool hasDay = std::trunc(date) != 0;
    if (!hasTime) {
        return ShortDateText(date);
    }
    if (!hasDay) {
        return LongTimeText(date);
    }
    return ShortDateText(date) + " " + LongTimeText(date);
}

// The month must be 1 to 12, as it indexes the table directly; WeekdayName likewise needs 1 to 7.
const char* MonthName(int month, bool abbreviated) {
    return abbreviated ? kShortMonths[month - 1] : kMonths[month - 1];
}

const char* WeekdayName(int weekday, bool abbreviated) {
    return abbreviated ? kShortDays[weekday - 1] : kDays[weekday - 1];
}

}  // namespace tavrel::script
