// The date and time functions: Now, Date, Time, Year ... Second, Weekday, DateSerial,
// TimeSerial, DateValue, TimeValue, DateAdd, DateDiff, DatePart, MonthName, WeekdayName,
// FormatDateTime, IsDate and CDate.
#include <cmath>
#include <ctime>
#include <string>

#include "script_builtin_arguments.h"
#include "script_dates.h"
#include "script_dispatch.h"
#include "script_family_tables.h"
#include "text_conversion.h"

namespace tavrel::script {
namespace {

double LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DateParts parts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
    double date = 0;
    DateFromParts(parts, date);
    return date;
}

bool DateOf(const Value& value, double& date) {
    if (value.Type() == VT_DATE) {
        date = value.Variant().date;
        return true;
    }
    if (value.IsText()) {
        if (ParseDateText(com::Utf8FromUtf16(value.TextView()), date)) {
            return true;
        }
    }
    Number number;
    if (!value.IsText() && ToNumber(value, number)) {
        date = number.AsDouble();
        return date > -657435.0 && date < 2958466.0;
    }
    return false;
}

double DateArgument(const FunctionCall& call, std::size_t index) {
    const Value value = PlainArgument(call, index);
    if (value.Type() == VT_NULL) {
        throw CallError(call, 94);
    }
    double date = 0;
    if (value.IsMissing() || !DateOf(value, date)) {
        throw CallError(call, 13);
    }
    return date;
}

Value Now(const FunctionCall&) {
    return Value::Date(LocalNow());
}

Value Today(const FunctionCall&) {
    return Value::Date(std::trunc(LocalNow()));
}

Value TimeOfDay(const FunctionCall&) {
    const double now = LocalNow();
    return Value::Date(now - std::trunc(now));
}

Value Part(const FunctionCall& call, int DateParts::*part) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    return Value::Integer(static_cast<SHORT>(PartsOfDate(DateArgument(call, 0)).*part));
}

Value Year(const FunctionCall& call) {
    return Part(call, &DateParts::year);
}
Value Month(const FunctionCall& call) {
    return Part(call, &DateParts::month);
}
Value Day(const FunctionCall& call) {
    return Part(call, &DateParts::day);
}
Value Hour(const FunctionCall& call) {
    return Part(call, &DateParts::hour);
}
Value Minute(const FunctionCall& call) {
    return Part(call, &DateParts::minute);
}
Value Second(const FunctionCall& call) {
    return Part(call, &DateParts::second);
}

// The weekday counted from `first` (1: Sunday).
int WeekdayFrom(double date, long long first) {
    return static_cast<int>((WeekdayOfDate(date) - first + 7) % 7) + 1;
}

long long FirstDay(const FunctionCall& call, std::size_t index) {
    const long long first = WholeArgument(call, index, 1);
    if (first < 0 || first > 7) {
        throw CallError(call, 5);
    }
    return first == 0 ? 1 : first;
}

Value Weekday(const FunctionCall& call) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    return Value::Integer(
        static_cast<SHORT>(WeekdayFrom(DateArgument(call, 0), FirstDay(call, 1))));
}

Value DateSerial(const FunctionCall& call) {
    double date = 0;
    if (!DateFromRollingParts(WholeArgument(call, 0), WholeArgument(call, 1),
                              WholeArgument(call, 2), date)) {
        throw CallError(call, 5);
    }
    return Value::Date(date);
}

Value TimeSerial(const FunctionCall& call) {
    const long long seconds =
        WholeArgument(call, 0) * 3600 + WholeArgument(call, 1) * 60 + WholeArgument(call, 2);
    const double days = static_cast<double>(seconds) / 86400.0;
    // Before midnight, a time counts back from 30 December 1899 as dates do.
    const double whole = std::floor(days);
    const double fraction = days - whole;
    return Value::Date(whole >= 0 ? days : whole - fraction);
}

Value DateValue(const FunctionCall& call) {
    return Value::Date(std::trunc(DateArgument(call, 0)));
}

Value TimeValue(const FunctionCall& call) {
    const double date = DateArgument(call, 0);
    return Value::Date(std::fabs(date - std::trunc(date)));
}

Value CDate(const FunctionCall& call) {
    return Value::Date(DateArgument(call, 0));
}

Value IsDate(const FunctionCall& call) {
    const Value& value = call.argument;
    double date = 0;
    if (value.Type() == VT_DATE) {
        return Value::Boolean(true);
    }
    return Value::Boolean(value.IsText() && DateOf(value, date));
}

// The interval names of DateAdd, DateDiff and DatePart.
enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

Interval IntervalArgument(const FunctionCall& call) {
    const std::string name = com::Utf8FromUtf16(FoldCase(TextArgument(call, 0)));
    static const struct {
        const char* name;
        Interval interval;
    } kIntervals[] = {{"yyyy", Interval::Year}, {"q", Interval::Quarter},
                      {"m", Interval::Month},   {"y", Interval::DayOfYear},
                      {"d", Interval::Day},     {"w", Interval::Weekday},
                      {"ww", Interval::Week},   {"h", Interval::Hour},
                      {"n", Interval::Minute},  {"s", Interval::Second}};
    for (const auto& entry : kIntervals) {
        if (name == entry.name) {
            return entry.interval;
        }
    }
    throw CallError(call, 5);
}

double WithTime(double day, long long seconds) {
    const double fraction = static_cast<double>(seconds) / 86400.0;
    return day >= 0 ? day + fraction : day - fraction;
}

Value DateAdd(const FunctionCall& call) {
    const Interval interval = IntervalArgument(call);
    const long long count = static_cast<long long>(std::trunc(NumberArgument(call, 1)));
    const double date = DateArgument(call, 2);
    const DateParts parts = PartsOfDate(date);
    const long long seconds = SecondsOfDay(date);
    double result = 0;
    const auto byMonths = [&](long long months) {
        double day = 0;
        // The day of the month stays, or becomes the last day of a shorter month.
        if (!DateFromRollingParts(parts.year, parts.month + months, 1, day)) {
            throw CallError(call, 5);
        }
        const DateParts target = PartsOfDate(day);
        double next = 0;
        DateFromRollingParts(target.year, target.month + 1, 1, next);
        const int last = static_cast<int>(next - day);
        return WithTime(day + std::min(parts.day, last) - 1, seconds);
    };
    switch (interval) {
        case Interval::Year:
            result = byMonths(count * 12);
            break;
        case Interval::Quarter:
            result = byMonths(count * 3);
            break;
        case Interval::Month:
            result = byMonths(count);
            break;
        case Interval::DayOfYear:
        case Interval::Day:
        case Interval::Weekday:
            result = WithTime(std::trunc(date) + static_cast<double>(count), seconds);
            break;
        case Interval::Week:
            result = WithTime(std::trunc(date) + static_cast<double>(count * 7), seconds);
            break;
        case Interval::Hour:
        case Interval::Minute:
        case Interval::Second: {
            const long long unit = interval == Interval::Hour     ? 3600
                                   : interval == Interval::Minute ? 60
                                                                  : 1;
            const long long total = static_cast<long long>(std::trunc(date)) * 86400 +
                                    (date >= 0 ? seconds : -seconds) + count * unit;
            const long long days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
            result = WithTime(static_cast<double>(days), total - days * 86400);
            if (days < 0) {
                result =
                    static_cast<double>(days) - static_cast<double>(total - days * 86400) / 86400.0;
            }
            break;
        }
    }
    if (result <= -657435.0 || result >= 2958466.0) {
        throw CallError(call, 5);
    }
    return Value::Date(result);
}

// Seconds since 30 December 1899 of a date, counting its time forward from its day.
long long AbsoluteSeconds(double date) {
    const long long days = static_cast<long long>(std::trunc(date));
    const long long seconds = SecondsOfDay(date);
    return days * 86400 + (date >= 0 ? seconds : seconds);
}

long long DayNumber(double date) {
    return static_cast<long long>(std::floor(date >= 0 ? date : std::trunc(date)));
}

Value DateDiff(const FunctionCall& call) {
    const Interval interval = IntervalArgument(call);
    const double from = DateArgument(call, 1);
    const double to = DateArgument(call, 2);
    const long long first = FirstDay(call, 3);
    const DateParts a = PartsOfDate(from);
    const DateParts b = PartsOfDate(to);
    long long result = 0;
    switch (interval) {
        case Interval::Year:
            result = b.year - a.year;
            break;
        case Interval::Quarter:
            result = (b.year * 4LL + (b.month - 1) / 3) - (a.year * 4LL + (a.month - 1) / 3);
            break;
        case Interval::Month:
            result = (b.year * 12LL + b.month) - (a.year * 12LL + a.month);
            break;
        case Interval::DayOfYear:
        case Interval::Day:
            result = DayNumber(to) - DayNumber(from);
            break;
        case Interval::Weekday:
            result = (DayNumber(to) - DayNumber(from)) / 7;
            break;
        case Interval::Week: {
            // Week starts (the first day of the week) between the two dates.
            const auto weekStart = [&](double date) {
                return DayNumber(date) - (WeekdayFrom(date, first) - 1);
            };
            result = (weekStart(to) - weekStart(from)) / 7;
            break;
        }
        case Interval::Hour:
            result = AbsoluteSeconds(to) / 3600 - AbsoluteSeconds(from) / 3600;
            break;
        case Interval::Minute:
            result = AbsoluteSeconds(to) / 60 - AbsoluteSeconds(from) / 60;
            break;
        case Interval::Second:
            result = AbsoluteSeconds(to) - AbsoluteSeconds(from);
            break;
    }
    return Value::Whole(result);
}

Value DatePart(const FunctionCall& call) {
    const Interval interval = IntervalArgument(call);
    const double date = DateArgument(call, 1);
    const long long first = FirstDay(call, 2);
    const DateParts parts = PartsOfDate(date);
    double january = 0;
    DateFromRollingParts(parts.year, 1, 1, january);
    const long long dayOfYear = DayNumber(date) - static_cast<long long>(january) + 1;
    switch (interval) {
        case Interval::Year:
            return Value::Integer(static_cast<SHORT>(parts.year));
        case Interval::Quarter:
            return Value::Integer(static_cast<SHORT>((parts.month - 1) / 3 + 1));
        case Interval::Month:
            return Value::Integer(static_cast<SHORT>(parts.month));
        case Interval::DayOfYear:
            return Value::Integer(static_cast<SHORT>(dayOfYear));
        case Interval::Day:
            return Value::Integer(static_cast<SHORT>(parts.day));
        case Interval::Weekday:
            return Value::Integer(static_cast<SHORT>(WeekdayFrom(date, first)));
        case Interval::Week: {
            const int januaryWeekday = WeekdayFrom(january, first);
            return Value::Integer(static_cast<SHORT>((dayOfYear + januaryWeekday - 2) / 7 + 1));
        }
        case Interval::Hour:
            return Value::Integer(static_cast<SHORT>(parts.hour));
        case Interval::Minute:
            return Value::Integer(static_cast<SHORT>(parts.minute));
        case Interval::Second:
            return Value::Integer(static_cast<SHORT>(parts.second));
    }
    return Value();
}

Value MonthNameOf(const FunctionCall& call) {
    const long long month = WholeArgument(call, 0);
    if (month < 1 || month > 12) {
        throw CallError(call, 5);
    }
    bool abbreviated = false;
    if (Given(call, 1) && !ToTruth(PlainArgument(call, 1), abbreviated)) {
        throw CallError(call, 13);
    }
    return Value::Text(MonthName(static_cast<int>(month), abbreviated));
}

Value WeekdayNameOf(const FunctionCall& call) {
    const long long weekday = WholeArgument(call, 0);
    bool abbreviated = false;
    if (Given(call, 1) && !ToTruth(PlainArgument(call, 1), abbreviated)) {
        throw CallError(call, 13);
    }
    const long long first = FirstDay(call, 2);
    if (weekday < 1 || weekday > 7) {
        throw CallError(call, 5);
    }
    return Value::Text(
        WeekdayName(static_cast<int>((weekday - 1 + first - 1) % 7) + 1, abbreviated));
}

Value FormatDateTime(const FunctionCall& call) {
    if (IsNullArgument(call, 0)) {
        throw CallError(call, 13);
    }
    const double date = DateArgument(call, 0);
    switch (WholeArgument(call, 1, 0)) {
        case 0:
            return Value::Text(DateText(date));
        case 1:
            return Value::Text(LongDateText(date));
        case 2:
            return Value::Text(ShortDateText(date));
        case 3:
            return Value::Text(LongTimeText(date));
        case 4:
            return Value::Text(ShortTimeText(date));
        default:
            throw CallError(call, 5);
    }
}

constexpr BuiltinFunction kFunctions[] = {
    {"now", 0, 0, &Now},
    {"date", 0, 0, &Today},
    {"time", 0, 0, &TimeOfDay},
    {"year", 1, 1, &Year},
    {"month", 1, 1, &Month},
    {"day", 1, 1, &Day},
    {"hour", 1, 1, &Hour},
    {"minute", 1, 1, &Minute},
    {"second", 1, 1, &Second},
    {"weekday", 1, 2, &Weekday},
    {"dateserial", 3, 3, &DateSerial},
    {"timeserial", 3, 3, &TimeSerial},
    {"datevalue", 1, 1, &DateValue},
    {"timevalue", 1, 1, &TimeValue},
    {"cdate", 1, 1, &CDate},
    {"isdate", 1, 1, &IsDate},
    {"dateadd", 3, 3, &DateAdd},
    {"datediff", 3, 5, &DateDiff},
    {"datepart", 2, 4, &DatePart},
    {"monthname", 1, 2, &MonthNameOf},
    {"weekdayname", 1, 3, &WeekdayNameOf},
    {"formatdatetime", 1, 2, &FormatDateTime},
};

}  // namespace

std::span<const BuiltinFunction> DateFunctions() {
    return kFunctions;
}

}  // namespace tavrel::script
