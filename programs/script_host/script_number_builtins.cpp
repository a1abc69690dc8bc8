// The conversion, type and math functions: CByte, CSng, CCur, Oct, VarType, IsNumeric, Int, Fix,
// Abs, Sgn, Sqr, Round, Exp, Log, the trigonometry, Rnd and Randomize.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "script_builtin_arguments.h"
#include "script_dispatch.h"
#include "script_family_tables.h"

namespace tavrel::script {
namespace {

Value OfVariant(VARIANT variant) {
    return Value::Adopt(variant);
}

Value CByte(const FunctionCall& call) {
    const long long whole = WholeArgument(call, 0);
    if (whole < 0 || whole > 255) {
        throw CallError(call, 6);
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UI1;
    v.bVal = static_cast<BYTE>(whole);
    return OfVariant(v);
}

Value CSng(const FunctionCall& call) {
    const double number = NumberArgument(call, 0);
    if (std::fabs(number) > std::numeric_limits<float>::max()) {
        throw CallError(call, 6);
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R4;
    v.fltVal = static_cast<float>(number);
    return OfVariant(v);
}

Value CCur(const FunctionCall& call) {
    const double number = NumberArgument(call, 0);
    const double scaled = std::nearbyint(number * 10000.0);
    if (!(std::fabs(scaled) < 9.2e18)) {
        throw CallError(call, 6);
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_CY;
    v.cyVal.int64 = static_cast<long long>(scaled);
    return OfVariant(v);
}

Value CDbl(const FunctionCall& call) {
    return Value::Double(NumberArgument(call, 0));
}

// Negative numbers as their two's complement of the number's own width.
Value Oct(const FunctionCall& call) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    const Value plain = PlainArgument(call, 0);
    const long long whole = WholeArgument(call, 0);
    char digits[32];
    unsigned long long bits = static_cast<unsigned long long>(whole);
    if (whole < 0) {
        bits = plain.Type() == VT_I2 || plain.Type() == VT_BOOL || plain.Type() == VT_UI1
                   ? static_cast<std::uint16_t>(whole)
                   : static_cast<std::uint32_t>(whole);
    }
    std::snprintf(digits, sizeof digits, "%llo", bits);
    return Value::Text(digits);
}

Value VarType(const FunctionCall& call) {
    const Value& value = call.argument;
    if (value.IsArray()) {
        return Value::Integer(8192 + 12);
    }
    if (value.Object() != nullptr) {
        // An object with a default value gives the default's type, as VBScript reports it.
        try {
            const Value plain = DefaultValue(value, {});
            return Value::Integer(static_cast<SHORT>(plain.Type()));
        } catch (const RuntimeError&) {
            return Value::Integer(9);
        }
    }
    if (value.IsObject()) {
        return Value::Integer(9);
    }
    return Value::Integer(static_cast<SHORT>(value.Type()));
}

Value IsNumeric(const FunctionCall& call) {
    Value value = call.argument;
    if (value.Object() != nullptr) {
        try {
            value = DefaultValue(value, {});
        } catch (const RuntimeError&) {
            return Value::Boolean(false);
        }
    }
    if (value.Type() == VT_DATE || value.Type() == VT_NULL || value.IsArray() || value.IsObject()) {
        return Value::Boolean(false);
    }
    Number number;
    return Value::Boolean(ToNumber(value, number));
}

// Int rounds down, Fix towards zero, keeping the number's subtype.
Value Rounded(const FunctionCall& call, double (*round)(double)) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    const Value plain = PlainArgument(call, 0);
    Number number;
    if (!ToNumber(plain, number)) {
        throw CallError(call, 13);
    }
    if (number.kind != Number::Kind::Double) {
        return ValueOf(number);
    }
    return Value::Double(round(number.real));
}

Value Int(const FunctionCall& call) {
    return Rounded(call, [](double x) { return std::floor(x); });
}

Value Fix(const FunctionCall& call) {
    return Rounded(call, [](double x) { return std::trunc(x); });
}

Value Abs(const FunctionCall& call) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    Number number;
    if (!ToNumber(PlainArgument(call, 0), number)) {
        throw CallError(call, 13);
    }
    if (number.kind == Number::Kind::Double) {
        return Value::Double(std::fabs(number.real));
    }
    return ValueOf(Fit(number.kind, number.whole < 0 ? -number.whole : number.whole));
}

Value Sgn(const FunctionCall& call) {
    const double x = NumberArgument(call, 0);
    return Value::Integer(static_cast<SHORT>(x > 0 ? 1 : x < 0 ? -1 : 0));
}

Value Sqr(const FunctionCall& call) {
    const double x = NumberArgument(call, 0);
    if (x < 0) {
        throw CallError(call, 5);
    }
    return Value::Double(std::sqrt(x));
}

Value Exp(const FunctionCall& call) {
    const double result = std::exp(NumberArgument(call, 0));
    if (!std::isfinite(result)) {
        throw CallError(call, 6);
    }
    return Value::Double(result);
}

Value Log(const FunctionCall& call) {
    const double x = NumberArgument(call, 0);
    if (x <= 0) {
        throw CallError(call, 5);
    }
    return Value::Double(std::log(x));
}

Value Sin(const FunctionCall& call) {
    return Value::Double(std::sin(NumberArgument(call, 0)));
}
Value Cos(const FunctionCall& call) {
    return Value::Double(std::cos(NumberArgument(call, 0)));
}
Value Tan(const FunctionCall& call) {
    return Value::Double(std::tan(NumberArgument(call, 0)));
}
Value Atn(const FunctionCall& call) {
    return Value::Double(std::atan(NumberArgument(call, 0)));
}

// Round(number[, places]): half to even, as VBScript rounds.
Value Round(const FunctionCall& call) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    const Value plain = PlainArgument(call, 0);
    Number number;
    if (!ToNumber(plain, number)) {
        throw CallError(call, 13);
    }
    const long long places = WholeArgument(call, 1, 0);
    if (places < 0) {
        throw CallError(call, 5);
    }
    if (number.kind != Number::Kind::Double) {
        return ValueOf(number);
    }
    if (places == 0) {
        return Value::Double(std::nearbyint(number.real));
    }
    const double scale = std::pow(10.0, static_cast<double>(std::min(places, 22LL)));
    return Value::Double(std::nearbyint(number.real * scale) / scale);
}

// Rnd and Randomize: the 24-bit generator of the language, so that a seeded sequence repeats.
struct RandomState {
    std::uint32_t seed = 0x50000;
    float last = 0;
};

RandomState& Random() {
    static thread_local RandomState state;
    return state;
}

float NextRandom() {
    RandomState& state = Random();
    state.seed = (state.seed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    state.last = static_cast<float>(state.seed) / 16777216.0f;
    return state.last;
}

Value Rnd(const FunctionCall& call) {
    float result = 0;
    if (!Given(call, 0)) {
        result = NextRandom();
    } else {
        const double x = NumberArgument(call, 0);
        if (x > 0) {
            result = NextRandom();
        } else if (x == 0) {
            result = Random().last;
        } else {
            // The same number for the same negative argument.
            const float f = static_cast<float>(x);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            Random().seed = (bits + (bits >> 24)) & 0xFFFFFFu;
            result = NextRandom();
        }
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R4;
    v.fltVal = result;
    return OfVariant(v);
}

Value Randomize(const FunctionCall& call) {
    double seed = 0;
    if (Given(call, 0)) {
        seed = NumberArgument(call, 0);
    } else {
        seed = static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count() %
                                   86400000);
    }
    std::uint64_t raw = 0;
    std::memcpy(&raw, &seed, sizeof raw);
    const auto high = static_cast<std::uint32_t>(raw >> 32);
    RandomState& state = Random();
    state.seed = (state.seed & 0xFF) | (((high >> 16) ^ (high & 0xFFFF)) << 8);
    state.seed &= 0xFFFFFFu;
    return Value();
}

constexpr BuiltinFunction kFunctions[] = {
    {"cbyte", 1, 1, &CByte},
    {"csng", 1, 1, &CSng},
    {"ccur", 1, 1, &CCur},
    {"cdbl", 1, 1, &CDbl},
    {"oct", 1, 1, &Oct},
    {"vartype", 1, 1, &VarType},
    {"isnumeric", 1, 1, &IsNumeric},
    {"int", 1, 1, &Int},
    {"fix", 1, 1, &Fix},
    {"abs", 1, 1, &Abs},
    {"sgn", 1, 1, &Sgn},
    {"sqr", 1, 1, &Sqr},
    {"exp", 1, 1, &Exp},
    {"log", 1, 1, &Log},
    {"sin", 1, 1, &Sin},
    {"cos", 1, 1, &Cos},
    {"tan", 1, 1, &Tan},
    {"atn", 1, 1, &Atn},
    {"round", 1, 2, &Round},
    {"rnd", 0, 1, &Rnd},
    {"randomize", 0, 1, &Randomize},
};

}  // namespace

std::span<const BuiltinFunction> NumberFunctions() {
    return kFunctions;
}

}  // namespace tavrel::script
