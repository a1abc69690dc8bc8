// The string and array functions: Trim, Left, Mid, InStr, Replace, Split, Join, Chr, Asc,
// StrComp, Array, LBound, UBound, Filter and their kin.
#include <algorithm>
#include <cstdio>
#include <string>

#include "script_builtin_arguments.h"
#include "script_errors.h"
#include "script_family_tables.h"
#include "script_host_arguments.h"

namespace tavrel::script {
namespace {

using Text = std::u16string;

Value TextOrNull(const FunctionCall& call, Text (*make)(const FunctionCall&)) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    return Value::Text(make(call));
}

Text TrimmedLeft(Text text) {
    text.erase(0, std::min(text.size(), text.find_first_not_of(u' ')));
    return text;
}

Text TrimmedRight(Text text) {
    const std::size_t last = text.find_last_not_of(u' ');
    text.erase(last == Text::npos ? 0 : last + 1);
    return text;
}

Value Trim(const FunctionCall& call) {
    return TextOrNull(
        call, [](const FunctionCall& c) { return TrimmedLeft(TrimmedRight(TextArgument(c, 0))); });
}

Value LTrim(const FunctionCall& call) {
    return TextOrNull(call, [](const FunctionCall& c) { return TrimmedLeft(TextArgument(c, 0)); });
}

Value RTrim(const FunctionCall& call) {
    return TextOrNull(call, [](const FunctionCall& c) { return TrimmedRight(TextArgument(c, 0)); });
}

long long Length(const FunctionCall& call, std::size_t index) {
    const long long length = WholeArgument(call, index);
    if (length < 0) {
        throw CallError(call, 5);
    }
    return length;
}

Value Left(const FunctionCall& call) {
    const auto length = static_cast<std::size_t>(Length(call, 1));
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    return Value::Text(TextArgument(call, 0).substr(0, length));
}

Value Right(const FunctionCall& call) {
    const auto length = static_cast<std::size_t>(Length(call, 1));
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    const Text text = TextArgument(call, 0);
    return Value::Text(text.substr(text.size() - std::min(length, text.size())));
}

Value Mid(const FunctionCall& call) {
    const long long start = WholeArgument(call, 1);
    if (start < 1) {
        throw CallError(call, 5);
    }
    if (Given(call, 2)) {
        Length(call, 2);
    }
    return TextOrNull(call, [](const FunctionCall& c) {
        const Text text = TextArgument(c, 0);
        const auto from = static_cast<std::size_t>(WholeArgument(c, 1) - 1);
        if (from >= text.size()) {
            return Text();
        }
        const long long length = WholeArgument(c, 2, static_cast<long long>(text.size()));
        return text.substr(from, static_cast<std::size_t>(length));
    });
}

Value Len(const FunctionCall& call) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    return Value::Long(static_cast<LONG>(TextArgument(call, 0).size()));
}

// InStr([start, ]string1, string2[, compare]): the first position of string2 from start, or 0.
Value InStr(const FunctionCall& call) {
    const bool withStart = call.values.size() >= 3;
    const std::size_t first = withStart ? 1 : 0;
    const long long start = withStart ? WholeArgument(call, 0) : 1;
    if (start < 1) {
        throw CallError(call, 5);
    }
    if (IsNullArgument(call, first) || IsNullArgument(call, first + 1)) {
        return Value::Null();
    }
    const bool fold = withStart && TextCompareArgument(call, 3);
    Text text = TextArgument(call, first);
    Text sought = TextArgument(call, first + 1);
    if (fold) {
        text = FoldCase(text);
        sought = FoldCase(sought);
    }
    if (static_cast<std::size_t>(start) > text.size()) {
        return Value::Long(0);
    }
    const std::size_t found = text.find(sought, static_cast<std::size_t>(start - 1));
    return Value::Long(found == Text::npos ? 0 : static_cast<LONG>(found + 1));
}

// InStrRev(string1, string2[, start[, compare]]): the last position of string2 up to start.
Value InStrRev(const FunctionCall& call) {
    if (IsNullArgument(call, 0) || IsNullArgument(call, 1)) {
        return Value::Null();
    }
    Text text = TextArgument(call, 0);
    Text sought = TextArgument(call, 1);
    const long long start = WholeArgument(call, 2, -1);
    if (start == 0 || start < -1) {
        throw CallError(call, 5);
    }
    if (TextCompareArgument(call, 3)) {
        text = FoldCase(text);
        sought = FoldCase(sought);
    }
    const std::size_t end = start == -1 ? text.size() : static_cast<std::size_t>(start);
    if (end > text.size()) {
        return Value::Long(0);
    }
    if (sought.empty()) {
        return Value::Long(static_cast<LONG>(end));
    }
    if (sought.size() > end) {
        return Value::Long(0);
    }
    const std::size_t found = text.rfind(sought, end - sought.size());
    return Value::Long(found == Text::npos ? 0 : static_cast<LONG>(found + 1));
}

// Replace(expression, find, with[, start[, count[, compare]]]): the text from start on, with up
// to count (-1: every) occurrences replaced.
Value Replace(const FunctionCall& call) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    const Text text = TextArgument(call, 0);
    const Text find = TextArgument(call, 1);
    const Text with = TextArgument(call, 2);
    const long long start = WholeArgument(call, 3, 1);
    long long count = WholeArgument(call, 4, -1);
    if (start < 1 || count < -1) {
        throw CallError(call, 5);
    }
    const bool fold = TextCompareArgument(call, 5);
    if (static_cast<std::size_t>(start) > text.size()) {
        return Value::Text(u"");
    }
    const Text rest = text.substr(static_cast<std::size_t>(start - 1));
    if (find.empty() || count == 0) {
        return Value::Text(rest);
    }
    const Text searched = fold ? FoldCase(rest) : rest;
    const Text sought = fold ? FoldCase(find) : find;
    Text result;
    std::size_t at = 0;
    while (count != 0) {
        const std::size_t found = searched.find(sought, at);
        if (found == Text::npos) {
            break;
        }
        Value::CheckTextLength(result.size() + (found - at) + with.size());
        result.append(rest, at, found - at).append(with);
        at = found + find.size();
        if (count > 0) {
            --count;
        }
    }
    result.append(rest, at, Text::npos);
    return Value::Text(result);
}

Value Space(const FunctionCall& call) {
    const long long count = Length(call, 0);
    Value::CheckTextLength(static_cast<std::size_t>(count));
    return Value::Text(Text(static_cast<std::size_t>(count), u' '));
}

// String(number, character): the character as a code or the first of a text.
Value String(const FunctionCall& call) {
    const long long count = Length(call, 0);
    Value::CheckTextLength(static_cast<std::size_t>(count));
    if (IsNullArgument(call, 1)) {
        return Value::Null();
    }
    const Value character = PlainArgument(call, 1);
    char16_t c = 0;
    if (character.IsText()) {
        if (character.TextView().empty()) {
            throw CallError(call, 5);
        }
        c = character.TextView()[0];
    } else {
        c = static_cast<char16_t>(WholeArgument(call, 1) & 0xFF);
    }
    return Value::Text(Text(static_cast<std::size_t>(count), c));
}

Value StrReverse(const FunctionCall& call) {
    Text text = TextArgument(call, 0);
    std::reverse(text.begin(), text.end());
    return Value::Text(text);
}

Value StrComp(const FunctionCall& call) {
    if (IsNullArgument(call, 0) || IsNullArgument(call, 1)) {
        return Value::Null();
    }
    Text a = TextArgument(call, 0);
    Text b = TextArgument(call, 1);
    if (TextCompareArgument(call, 2)) {
        a = FoldCase(a);
        b = FoldCase(b);
    }
    const int order = a.compare(b);
    return Value::Integer(static_cast<SHORT>(order < 0 ? -1 : order > 0 ? 1 : 0));
}

// The characters 128 to 159 of Windows-1252, the code page Chr and Asc use.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

Value Chr(const FunctionCall& call) {
    const long long code = WholeArgument(call, 0);
    if (code < 0 || code > 255) {
        throw CallError(call, 5);
    }
    const char16_t c =
        code >= 128 && code < 160 ? kWindows1252[code - 128] : static_cast<char16_t>(code);
    return Value::Text(Text(1, c));
}

Value ChrW(const FunctionCall& call) {
    const long long code = WholeArgument(call, 0);
    if (code < -32768 || code > 65535) {
        throw CallError(call, 5);
    }
    return Value::Text(Text(1, static_cast<char16_t>(code & 0xFFFF)));
}

Value Asc(const FunctionCall& call) {
    const Text text = TextArgument(call, 0);
    if (text.empty()) {
        throw CallError(call, 5);
    }
    const char16_t c = text[0];
    if (c < 128 || (c >= 160 && c < 256)) {
        return Value::Integer(static_cast<SHORT>(c));
    }
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252[i] == c) {
            return Value::Integer(static_cast<SHORT>(128 + i));
        }
    }
    return Value::Integer(63);  // '?': not in the code page
}

Value AscW(const FunctionCall& call) {
    const Text text = TextArgument(call, 0);
    if (text.empty()) {
        throw CallError(call, 5);
    }
    return Value::Integer(static_cast<SHORT>(text[0]));
}

Value Array(const FunctionCall& call) {
    return OneDimensional(call.values);
}

// Split(expression[, delimiter[, count[, compare]]])
Value Split(const FunctionCall& call) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    const Text text = TextArgument(call, 0);
    const Text delimiter = Given(call, 1) ? TextArgument(call, 1) : Text(u" ");
    long long count = WholeArgument(call, 2, -1);
    if (count < -1) {
        throw CallError(call, 5);
    }
    const bool fold = TextCompareArgument(call, 3);
    std::vector<Value> parts;
    if (text.empty() || count == 0) {
        return OneDimensional({});
    }
    if (delimiter.empty()) {
        return OneDimensional({Value::Text(text)});
    }
    const Text searched = fold ? FoldCase(text) : text;
    const Text sought = fold ? FoldCase(delimiter) : delimiter;
    std::size_t at = 0;
    while (count == -1 || static_cast<long long>(parts.size()) + 1 < count) {
        const std::size_t found = searched.find(sought, at);
        if (found == Text::npos) {
            break;
        }
        parts.push_back(Value::Text(std::u16string_view(text).substr(at, found - at)));
        at = found + delimiter.size();
    }
    parts.push_back(Value::Text(std::u16string_view(text).substr(at)));
    return OneDimensional(std::move(parts));
}

const ScriptArray& OneRankArgument(const FunctionCall& call, std::size_t index) {
    if (!Given(call, index) || !call.values[index].IsArray()) {
        throw CallError(call, 13);
    }
    const ScriptArray& array = call.values[index].ArrayView();
    if (array.ranks.size() > 1) {
        throw CallError(call, 5);
    }
    return array;
}

Value Join(const FunctionCall& call) {
    const ScriptArray& array = OneRankArgument(call, 0);
    const Text delimiter = Given(call, 1) ? TextArgument(call, 1) : Text(u" ");
    Value joined = Value::Text(u"");
    for (std::size_t i = 0; i < array.elements.size(); ++i) {
        Text element;
        if (array.elements[i].Type() != VT_EMPTY && !TextOf(array.elements[i], true, element)) {
            throw CallError(call, 13);
        }
        if (i > 0) {
            joined = Value::Concatenate(std::move(joined), delimiter);
        }
        joined = Value::Concatenate(std::move(joined), element);
    }
    return joined;
}

// Filter(array, match[, include[, compare]])
Value Filter(const FunctionCall& call) {
    const ScriptArray& array = OneRankArgument(call, 0);
    Text match = TextArgument(call, 1);
    bool include = true;
    if (Given(call, 2)) {
        bool truth = true;
        if (!ToTruth(PlainArgument(call, 2), truth)) {
            throw CallError(call, 13);
        }
        include = truth;
    }
    const bool fold = TextCompareArgument(call, 3);
    if (fold) {
        match = FoldCase(match);
    }
    std::vector<Value> kept;
    for (const Value& element : array.elements) {
        Text text;
        if (!TextOf(element, true, text)) {
            throw CallError(call, 13);
        }
        if (fold) {
            text = FoldCase(text);
        }
        if ((text.find(match) != Text::npos) == include) {
            kept.push_back(element);
        }
    }
    return OneDimensional(std::move(kept));
}

// LBound and UBound(array[, rank]).
Value Bound(const FunctionCall& call, bool upper) {
    if (!Given(call, 0) || !call.values[0].IsArray()) {
        throw CallError(call, 13);
    }
    const ScriptArray& array = call.values[0].ArrayView();
    const long long rank = WholeArgument(call, 1, 1);
    if (rank < 1 || static_cast<std::size_t>(rank) > array.ranks.size()) {
        throw CallError(call, 9);
    }
    const ScriptArray::Bounds& bounds = array.ranks[static_cast<std::size_t>(rank - 1)];
    return Value::Long(static_cast<LONG>(upper ? bounds.upper : bounds.lower));
}

Value LBound(const FunctionCall& call) {
    return Bound(call, false);
}

Value UBound(const FunctionCall& call) {
    return Bound(call, true);
}

Value IsArray(const FunctionCall& call) {
    return Value::Boolean(call.argument.IsArray());
}

// UCase and LCase: Null stays Null.
Value ChangeCase(const FunctionCall& call, bool upper) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    Text text = TextArgument(call, 0);
    for (char16_t& c : text) {
        if (upper && ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))) {
            c = static_cast<char16_t>(c - 32);
        } else if (!upper && ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))) {
            c = static_cast<char16_t>(c + 32);
        }
    }
    return Value::Text(text);
}

Value UCase(const FunctionCall& call) {
    return ChangeCase(call, true);
}

Value LCase(const FunctionCall& call) {
    return ChangeCase(call, false);
}

// Escape: what is not a letter, a digit or one of @*_+-./ as %XX, or %uXXXX beyond Latin-1.
Value Escape(const FunctionCall& call) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    static const char16_t kKept[] = u"@*_+-./";
    Text result;
    char hex[8];
    for (const char16_t c : TextArgument(call, 0)) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
            std::u16string_view(kKept).find(c) != std::u16string_view::npos) {
            result += c;
            continue;
        }
        std::snprintf(hex, sizeof hex, c < 256 ? "%%%02X" : "%%u%04X", static_cast<unsigned>(c));
        result.append(hex, hex + std::char_traits<char>::length(hex));
    }
    return Value::Text(result);
}

Value Unescape(const FunctionCall& call) {
    if (IsNullArgument(call, 0)) {
        return Value::Null();
    }
    const Text text = TextArgument(call, 0);
    const auto digits = [&](std::size_t at, std::size_t count, unsigned& value) {
        value = 0;
        if (at + count > text.size()) {
            return false;
        }
        for (std::size_t i = at; i < at + count; ++i) {
            const char16_t c = text[i];
            const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
            if (digit < 0) {
                return false;
            }
            value = value * 16 + static_cast<unsigned>(digit);
        }
        return true;
    };
    Text result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u'u' &&
            digits(i + 2, 4, value)) {
            result += static_cast<char16_t>(value);
            i += 5;
        } else if (text[i] == u'%' && digits(i + 1, 2, value)) {
            result += static_cast<char16_t>(value);
            i += 2;
        } else {
            result += text[i];
        }
    }
    return Value::Text(result);
}

Value ScriptEngine(const FunctionCall&) {
    return Value::Text("VBScript");
}

Value ScriptEngineMajorVersion(const FunctionCall&) {
    return Value::Long(5);
}

Value ScriptEngineMinorVersion(const FunctionCall&) {
    return Value::Long(8);
}

Value ScriptEngineBuildVersion(const FunctionCall&) {
    return Value::Long(16384);
}

constexpr BuiltinFunction kFunctions[] = {
    {"escape", 1, 1, &Escape},
    {"unescape", 1, 1, &Unescape},
    {"scriptengine", 0, 0, &ScriptEngine},
    {"scriptenginemajorversion", 0, 0, &ScriptEngineMajorVersion},
    {"scriptengineminorversion", 0, 0, &ScriptEngineMinorVersion},
    {"scriptenginebuildversion", 0, 0, &ScriptEngineBuildVersion},
    {"trim", 1, 1, &Trim},
    {"ltrim", 1, 1, &LTrim},
    {"rtrim", 1, 1, &RTrim},
    {"left", 2, 2, &Left},
    {"right", 2, 2, &Right},
    {"mid", 2, 3, &Mid},
    {"len", 1, 1, &Len},
    {"instr", 2, 4, &InStr},
    {"instrrev", 2, 4, &InStrRev},
    {"replace", 3, 6, &Replace},
    {"space", 1, 1, &Space},
    {"string", 2, 2, &String},
    {"strreverse", 1, 1, &StrReverse},
    {"strcomp", 2, 3, &StrComp},
    {"chr", 1, 1, &Chr},
    {"chrw", 1, 1, &ChrW},
    {"asc", 1, 1, &Asc},
    {"ascw", 1, 1, &AscW},
    {"ucase", 1, 1, &UCase},
    {"lcase", 1, 1, &LCase},
    {"array", 0, 1u << 16, &Array},
    {"split", 1, 4, &Split},
    {"join", 1, 2, &Join},
    {"filter", 2, 4, &Filter},
    {"lbound", 1, 2, &LBound},
    {"ubound", 1, 2, &UBound},
    {"isarray", 1, 1, &IsArray},
};

}  // namespace

std::span<const BuiltinFunction> StringFunctions() {
    return kFunctions;
}

}  // namespace tavrel::script
