#include "script_builtins.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <unordered_map>

#include "script_conversions.h"
#include "script_dispatch.h"
#include "script_errors.h"
#include "script_family_tables.h"
#include "script_host_objects_factory.h"
#include "script_names.h"
#include "text_conversion.h"

namespace tavrel::script {
namespace {

const std::string& NameOf(const FunctionCall& call) {
    return call.syntax.name;
}

// The argument as a plain value: an object's default value; Null is refused.
Value Plain(const FunctionCall& call) {
    Value value = call.argument.IsObject()
                      ? DefaultValue(call.argument, Describe(*call.expressions[0]))
                      : call.argument;
    if (value.Type() == VT_NULL) {
        throw HostError(94, NameOf(call));
    }
    return value;
}

std::u16string PlainText(const FunctionCall& call, bool alphaBool) {
    std::u16string result;
    if (!TextOf(Plain(call), alphaBool, result)) {
        throw HostError(13, NameOf(call));
    }
    return result;
}

Number PlainNumber(const FunctionCall& call) {
    Number result;
    if (!ToNumber(Plain(call), result)) {
        throw HostError(13, NameOf(call));
    }
    return result;
}

Number PlainWhole(const FunctionCall& call) {
    const Number number = PlainNumber(call);
    try {
        return ToWhole(number);
    } catch (const ValueError& error) {
        throw HostError(error.number, NameOf(call));
    }
}

// CreateObject(progId[, server]): the server name is accepted and not looked at.
Value CreateObject(const FunctionCall& call) {
    const std::string progId = com::Utf8FromUtf16(PlainText(call, false));
    IDispatch* object = nullptr;
    std::string explanation;
    const HRESULT hr = call.createObject(progId, &object, explanation);
    if (FAILED(hr) || object == nullptr) {
        RuntimeError error = HostError(429, progId);
        error.hresult = FAILED(hr) ? hr : E_NOINTERFACE;
        error.explanation = explanation;
        throw error;
    }
    return Value::AdoptObject(object);
}

// GetObject([path][, class]): nothing on Linux to bind to; the error says what is missing.
Value GetObject(const FunctionCall& call) {
    const std::string path = call.expressions.empty() || call.argument.IsMissing()
                                 ? std::string()
                                 : com::Utf8FromUtf16(PlainText(call, false));
    ThrowGetObjectUnavailable(path, "GetObject");
}

Value CStr(const FunctionCall& call) {
    return Value::Text(PlainText(call, true));
}

Value CLng(const FunctionCall& call) {
    return Value::Long(static_cast<LONG>(PlainWhole(call).whole));
}

Value CInt(const FunctionCall& call) {
    const Number whole = PlainWhole(call);
    if (whole.whole < -32768 || whole.whole > 32767) {
        throw HostError(6, NameOf(call));
    }
    return Value::Integer(static_cast<SHORT>(whole.whole));
}

Value CDbl(const FunctionCall& call) {
    return Value::Double(PlainNumber(call).AsDouble());
}

Value CBool(const FunctionCall& call) {
    bool truth = false;
    if (!ToTruth(Plain(call), truth)) {
        throw HostError(13, NameOf(call));
    }
    return Value::Boolean(truth);
}

// Negative numbers as their two's complement of the number's own width.
Value Hex(const FunctionCall& call) {
    const Number whole = PlainWhole(call);
    char digits[24];
    if (whole.whole >= 0) {
        std::snprintf(digits, sizeof digits, "%llX", whole.whole);
    } else if (whole.kind == Number::Kind::Integer) {
        std::snprintf(digits, sizeof digits, "%X",
                      static_cast<unsigned>(static_cast<std::uint16_t>(whole.whole)));
    } else {
        std::snprintf(digits, sizeof digits, "%X",
                      static_cast<unsigned>(static_cast<std::uint32_t>(whole.whole)));
    }
    return Value::Text(digits);
}

Value Len(const FunctionCall& call) {
    return Value::Long(static_cast<LONG>(PlainText(call, true).size()));
}

// UCase and LCase change ASCII letters only.
Value UCase(const FunctionCall& call) {
    std::u16string text = PlainText(call, true);
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return Value::Text(text);
}

Value LCase(const FunctionCall& call) {
    std::u16string text = PlainText(call, true);
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return Value::Text(text);
}

Value IsObject(const FunctionCall& call) {
    return Value::Boolean(call.argument.IsObject());
}

Value IsEmpty(const FunctionCall& call) {
    return Value::Boolean(call.argument.Type() == VT_EMPTY);
}

Value IsNull(const FunctionCall& call) {
    return Value::Boolean(call.argument.Type() == VT_NULL);
}

Value TypeName(const FunctionCall& call) {
    const Value& argument = call.argument;
    if (argument.IsArray()) {
        return Value::Text("Variant()");
    }
    switch (argument.Type()) {
        case VT_EMPTY:
            return Value::Text("Empty");
        case VT_NULL:
            return Value::Text("Null");
        case VT_I2:
            return Value::Text("Integer");
        case VT_I4:
            return Value::Text("Long");
        case VT_R8:
            return Value::Text("Double");
        case VT_BOOL:
            return Value::Text("Boolean");
        case VT_BSTR:
            return Value::Text("String");
        // Subtypes that only objects give.
        case VT_UI1:
            return Value::Text("Byte");
        case VT_R4:
            return Value::Text("Single");
        case VT_CY:
            return Value::Text("Currency");
        case VT_DATE:
            return Value::Text("Date");
        default:
            break;
    }
    if (argument.IsNothing()) {
        return Value::Text("Nothing");
    }
    if (IDispatch* object = argument.Object()) {
        return Value::Text(TypeNameOf(object));
    }
    return Value::Text("Object");
}

// Timer: seconds since local midnight, to hundredths.
Value Timer(const FunctionCall&) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    const long long hundredths =
        ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 100 + milliseconds / 10;
    return Value::Double(static_cast<double>(hundredths) / 100.0);
}

constexpr BuiltinFunction kFunctions[] = {
    {"createobject", 1, 2, &CreateObject},
    {"getobject", 0, 2, &GetObject},
    {"cstr", 1, 1, &CStr},
    {"clng", 1, 1, &CLng},
    {"cint", 1, 1, &CInt},
    {"cdbl", 1, 1, &CDbl},
    {"cbool", 1, 1, &CBool},
    {"hex", 1, 1, &Hex},
    {"len", 1, 1, &Len},
    {"ucase", 1, 1, &UCase},
    {"lcase", 1, 1, &LCase},
    {"isobject", 1, 1, &IsObject},
    {"isempty", 1, 1, &IsEmpty},
    {"isnull", 1, 1, &IsNull},
    {"typename", 1, 1, &TypeName},
    {"timer", 0, 0, &Timer},
};

}  // namespace

const BuiltinFunction* FindBuiltinFunction(std::string_view name) {
    // Every family's functions by name; a later family's function takes the place of an earlier
    // one of the same name.
    static const std::unordered_map<std::string, const BuiltinFunction*> functions = [] {
        std::unordered_map<std::string, const BuiltinFunction*> all;
        for (const BuiltinFunction& function : kFunctions) {
            all[function.name] = &function;
        }
        for (const auto family : {StringFunctions(), NumberFunctions(), DateFunctions(),
                                  FormatFunctions(), DialogFunctions()}) {
            for (const BuiltinFunction& function : family) {
                all[function.name] = &function;
            }
        }
        return all;
    }();
    const auto found = functions.find(Lower(name));
    return found == functions.end() ? nullptr : found->second;
}

}  // namespace tavrel::script
