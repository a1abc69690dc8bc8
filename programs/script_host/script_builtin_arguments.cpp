#include "script_builtin_arguments.h"

#include "script_dispatch.h"
#include "script_errors.h"

namespace tavrel::script {

RuntimeError CallError(const FunctionCall& call, int number) {
    return HostError(number, call.syntax.name);
}

bool Given(const FunctionCall& call, std::size_t index) {
    return index < call.values.size() && !call.values[index].IsMissing();
}

Value PlainArgument(const FunctionCall& call, std::size_t index) {
    if (!Given(call, index)) {
        return Value::Missing();
    }
    const Value& value = call.values[index];
    return value.IsObject() ? DefaultValue(value, Describe(*call.expressions[index])) : value;
}

bool IsNullArgument(const FunctionCall& call, std::size_t index) {
    return Given(call, index) && call.values[index].Type() == VT_NULL;
}

std::u16string TextArgument(const FunctionCall& call, std::size_t index) {
    const Value value = PlainArgument(call, index);
    if (value.Type() == VT_NULL) {
        throw CallError(call, 94);
    }
    std::u16string text;
    if (value.IsMissing() || !TextOf(value, true, text)) {
        throw CallError(call, value.IsMissing() ? 449 : 13);
    }
    return text;
}

double NumberArgument(const FunctionCall& call, std::size_t index) {
    const Value value = PlainArgument(call, index);
    if (value.Type() == VT_NULL) {
        throw CallError(call, 94);
    }
    Number number;
    if (value.IsMissing() || !ToNumber(value, number)) {
        throw CallError(call, value.IsMissing() ? 449 : 13);
    }
    return number.AsDouble();
}

long long WholeArgument(const FunctionCall& call, std::size_t index) {
    const Value value = PlainArgument(call, index);
    if (value.Type() == VT_NULL) {
        throw CallError(call, 94);
    }
    Number number;
    if (value.IsMissing() || !ToNumber(value, number)) {
        throw CallError(call, value.IsMissing() ? 449 : 13);
    }
    try {
        return ToWhole(number).whole;
    } catch (const ValueError& error) {
        throw CallError(call, error.number);
    }
}

long long WholeArgument(const FunctionCall& call, std::size_t index, long long fallback) {
    return Given(call, index) ? WholeArgument(call, index) : fallback;
}

bool TextCompareArgument(const FunctionCall& call, std::size_t index) {
    const long long compare = WholeArgument(call, index, 0);
    if (compare < 0 || compare > 2) {
        throw CallError(call, 5);
    }
    return compare == 1;
}

std::u16string FoldCase(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& c : folded) {
        // ASCII and Latin-1 letters, as far as scripts compare text without case.
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
            c = static_cast<char16_t>(c + 32);
        }
    }
    return folded;
}

}  // namespace tavrel::script
