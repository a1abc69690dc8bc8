// FormatNumber, FormatCurrency and FormatPercent with the regional settings the host's other
// texts use (US English: "." and "," groups of three, two digits, "$", a negative currency in
// parentheses). Numbers round half away from zero on their 15 significant digits, as Windows
// rounds the text it shows.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "script_builtin_arguments.h"
#include "script_family_tables.h"

namespace tavrel::script {
namespace {

constexpr int kRegionalDigits = 2;
// More digits than a double has are zeros; beyond this, a mistake.
constexpr long long kMostDigits = 255;
constexpr long long kUseDefault = -2;  // vbUseDefault

enum class Style { kNumber, kCurrency, kPercent };

// The magnitude's whole part (without leading zeros, "0" for none) and `digits` decimals.
struct Fixed {
    std::string whole;
    std::string fraction;
};

Fixed FixedDecimal(double magnitude, int digits) {
    Fixed fixed{"0", std::string(static_cast<std::size_t>(digits), '0')};
    if (magnitude == 0) {
        return fixed;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.14e", magnitude);
    // "d.dddddddddddddde+XX": 15 significant digits, the first before the point.
    std::string significant = std::string(1, text[0]) + std::string(text + 2, 14);
    int point = std::atoi(text + 17) + 1;  // digits before the decimal point
    const int kept = point + digits;
    if (kept < 0) {
        return fixed;
    }
    if (kept < static_cast<int>(significant.size())) {
        const bool up = significant[static_cast<std::size_t>(kept)] >= '5';
        significant.resize(static_cast<std::size_t>(kept));
        if (up) {
            int at = kept - 1;
            while (at >= 0 && significant[static_cast<std::size_t>(at)] == '9') {
                significant[static_cast<std::size_t>(at--)] = '0';
            }
            if (at >= 0) {
                ++significant[static_cast<std::size_t>(at)];
            } else {
                significant.insert(significant.begin(), '1');
                ++point;
            }
        }
    }
    // The digits from 10^(point-1) down to 10^-digits.
    std::string all;
    const int total = point + digits;
    all.reserve(static_cast<std::size_t>(total > 0 ? total : 0));
    for (int position = 0; position < total; ++position) {
        all += position < static_cast<int>(significant.size())
                   ? significant[static_cast<std::size_t>(position)]
                   : '0';
    }
    // A value below 1: zeros between the point and the first significant digit.
    if (point < 0) {
        all.insert(0, static_cast<std::size_t>(-point), '0');
        point = 0;
    }
    fixed.whole = all.substr(0, static_cast<std::size_t>(point));
    fixed.fraction = all.substr(static_cast<std::size_t>(point));
    fixed.fraction.resize(static_cast<std::size_t>(digits), '0');
    const std::size_t first = fixed.whole.find_first_not_of('0');
    fixed.whole = first == std::string::npos ? "0" : fixed.whole.substr(first);
    return fixed;
}

std::string Grouped(const std::string& whole) {
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += whole[i];
    }
    return grouped;
}

// A tristate argument (vbTrue, vbFalse, vbUseDefault): `fallback` where not given or default.
bool Tristate(const FunctionCall& call, std::size_t index, bool fallback) {
    const long long value = WholeArgument(call, index, kUseDefault);
    return value == kUseDefault ? fallback : value != 0;
}

// (expression[, digits[, leading digit[, parentheses[, group digits]]]])
Value Format(const FunctionCall& call, Style style) {
    if (IsNullArgument(call, 0)) {
        throw CallError(call, 13);
    }
    double value = NumberArgument(call, 0);
    long long digits = WholeArgument(call, 1, -1);
    if (digits < 0) {
        digits = kRegionalDigits;
    }
    if (digits > kMostDigits || !std::isfinite(value)) {
        throw CallError(call, 5);
    }
    const bool leading = Tristate(call, 2, true);
    const bool parentheses = Tristate(call, 3, style == Style::kCurrency);
    const bool group = Tristate(call, 4, true);
    if (style == Style::kPercent) {
        value *= 100;
    }
    const Fixed fixed = FixedDecimal(std::fabs(value), static_cast<int>(digits));
    std::string text = fixed.whole == "0" && !leading ? ""
                       : group                        ? Grouped(fixed.whole)
                                                      : fixed.whole;
    if (digits > 0) {
        text += '.' + fixed.fraction;
    }
    if (style == Style::kCurrency) {
        text.insert(0, "$");
    } else if (style == Style::kPercent) {
        text += '%';
    }
    if (value < 0) {
        text = parentheses ? "(" + text + ")" : "-" + text;
    }
    return Value::Text(text);
}

Value FormatNumber(const FunctionCall& call) {
    return Format(call, Style::kNumber);
}

Value FormatCurrency(const FunctionCall& call) {
    return Format(call, Style::kCurrency);
}

Value FormatPercent(const FunctionCall& call) {
    return Format(call, Style::kPercent);
}

constexpr BuiltinFunction kFunctions[] = {
    {"formatnumber", 1, 5, &FormatNumber},
    {"formatcurrency", 1, 5, &FormatCurrency},
    {"formatpercent", 1, 5, &FormatPercent},
};

}  // namespace

std::span<const BuiltinFunction> FormatFunctions() {
    return kFunctions;
}

}  // namespace tavrel::script
