// VBScript.RegExp on PCRE2 (its 16-bit library, on the text's own UTF-16): Pattern, IgnoreCase,
// Global, Multiline; Test, Execute with Matches, Match and SubMatches; Replace with $1, $&, $`,
// $' and $$. The language's dialect is ECMAScript's: $ ends the text only, unless Multiline,
// and \r and \n both end a line.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>

#include "script_conversions.h"
#include "script_host_arguments.h"
#include "script_host_objects_factory.h"
#include "script_names.h"

namespace tavrel::script {
namespace {

using Text = std::u16string;

struct Found {
    std::size_t start;
    std::size_t length;
    std::vector<Value> groups;  // each a String, or Empty where the group took no part
};

// A collection by index: Matches and SubMatches.
class List final : public NativeObject {
  public:
    List(std::vector<Value> items, std::string type)
        : m_items(std::move(items)), m_type(std::move(type)) {}
    std::string TypeName() const override { return m_type; }
    DISPID Find(std::string_view name) const override {
        const std::string lower = Lower(name);
        return lower == "item"       ? 0
               : lower == "count"    ? 1
               : lower == "_newenum" ? -4
                                     : DISPID_UNKNOWN;
    }
    Value Call(DISPID id, WORD, std::vector<Value>& arguments) override {
        if (id == 1) {
            return Value::Long(static_cast<LONG>(m_items.size()));
        }
        if (id == -4) {
            return OneDimensional(m_items);
        }
        if (id != 0) {
            throw HostError(438);
        }
        CheckArgumentCount(arguments, 1, 1, "Item");
        long long index = 0;
        if (!ToWholeNumber(arguments[0], index)) {
            throw HostError(13, "Item");
        }
        if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) {
            throw HostError(5, "Item");
        }
        return m_items[static_cast<std::size_t>(index)];
    }

  private:
    std::vector<Value> m_items;
    std::string m_type;
};

class Match final : public NativeObject {
  public:
    Match(const Text& subject, Found found)
        : m_value(subject.substr(found.start, found.length)), m_found(std::move(found)) {}
    std::string TypeName() const override { return "IMatch2"; }
    DISPID Find(std::string_view name) const override {
        const std::string lower = Lower(name);
        return lower == "value"        ? 0
               : lower == "firstindex" ? 1
               : lower == "length"     ? 2
               : lower == "submatches" ? 3
                                       : DISPID_UNKNOWN;
    }
    Value Call(DISPID id, WORD flags, std::vector<Value>& arguments) override {
        if (id == 3 && !arguments.empty()) {
            List groups(m_found.groups, "ISubMatches");
            return groups.Call(0, flags, arguments);  // m.SubMatches(i)
        }
        CheckArgumentCount(arguments, 0, 0, "Match");
        switch (id) {
            case 0:
                return Value::Text(m_value);
            case 1:
                return Value::Long(static_cast<LONG>(m_found.start));
            case 2:
                return Value::Long(static_cast<LONG>(m_found.length));
            case 3:
                return ValueOfNative(new List(m_found.groups, "ISubMatches"));
            default:
                throw HostError(438);
        }
    }

  private:
    Text m_value;
    Found m_found;
};

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct ContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};

enum : DISPID { kPattern = 1, kIgnoreCase, kGlobal, kMultiline, kTest, kExecute, kReplace };

constexpr NativeObject::Member kMembers[] = {
    {"pattern", kPattern}, {"ignorecase", kIgnoreCase},
    {"global", kGlobal},   {"multiline", kMultiline},
    {"test", kTest},       {"execute", kExecute},
    {"replace", kReplace},
};

class RegExp final : public NativeObject {
  public:
    std::string TypeName() const override { return "IRegExp2"; }

    Value Call(DISPID id, WORD flags, std::vector<Value>& arguments) override {
        const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
        const auto flag = [&](bool& setting, const char* member) {
            if (!put) {
                return Value::Boolean(setting);
            }
            CheckArgumentCount(arguments, 1, 1, member);
            if (!ToTruth(arguments[0], setting)) {
                throw HostError(13, member);
            }
            m_code.reset();
            return Value();
        };
        switch (id) {
            case DISPID_VALUE:
            case kPattern:
                if (!put) {
                    return Value::Text(m_pattern);
                }
                CheckArgumentCount(arguments, 1, 1, "Pattern");
                m_pattern = TextOfArgument<std::u16string>(arguments, 0, "Pattern");
                m_code.reset();
                return Value();
            case kIgnoreCase:
                return flag(m_ignoreCase, "IgnoreCase");
            case kGlobal:
                return flag(m_global, "Global");
            case kMultiline:
                return flag(m_multiline, "Multiline");
            case kTest: {
                CheckArgumentCount(arguments, 1, 1, "Test");
                const Text subject = TextOfArgument<std::u16string>(arguments, 0, "Test");
                return Value::Boolean(!Search(subject, false).empty());
            }
            case kExecute: {
                CheckArgumentCount(arguments, 1, 1, "Execute");
                const Text subject = TextOfArgument<std::u16string>(arguments, 0, "Execute");
                std::vector<Value> matches;
                for (Found& found : Search(subject, m_global)) {
                    matches.push_back(ValueOfNative(new Match(subject, std::move(found))));
                }
                return ValueOfNative(new List(std::move(matches), "IMatchCollection2"));
            }
            case kReplace: {
                CheckArgumentCount(arguments, 2, 2, "Replace");
                const Text subject = TextOfArgument<std::u16string>(arguments, 0, "Replace");
                const Text with = TextOfArgument<std::u16string>(arguments, 1, "Replace");
                Text result;
                std::size_t at = 0;
                for (const Found& found : Search(subject, m_global)) {
                    result.append(subject, at, found.start - at);
                    result += Substitute(with, subject, found);
                    at = found.start + found.length;
                    Value::CheckTextLength(result.size());
                }
                result.append(subject, at, Text::npos);
                return Value::Text(result);
            }
            default:
                throw HostError(438);
        }
    }

  protected:
    std::span<const Member> Members() const override { return kMembers; }

  private:
    pcre2_code* Code() {
        if (m_code != nullptr) {
            return m_code.get();
        }
        std::unique_ptr<pcre2_compile_context, ContextDeleter> context(
            pcre2_compile_context_create(nullptr));
        pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
        const uint32_t options = PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
                                 (m_multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY) |
                                 (m_ignoreCase ? PCRE2_CASELESS : 0);
        int error = 0;
        PCRE2_SIZE offset = 0;
        m_code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(m_pattern.data()), m_pattern.size(),
                                   options, &error, &offset, context.get()));
        if (m_code == nullptr) {
            throw HostError(5017, "Pattern");
        }
        return m_code.get();
    }

    std::vector<Found> Search(const Text& subject, bool all) {
        pcre2_code* code = Code();
        std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
            pcre2_match_data_create_from_pattern(code, nullptr));
        std::vector<Found> found;
        std::size_t at = 0;
        while (at <= subject.size()) {
            const int count = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                          subject.size(), at, 0, data.get(), nullptr);
            if (count == PCRE2_ERROR_NOMATCH) {
                break;
            }
            if (count < 0) {
                throw HostError(5017, "Pattern");  // a match that exceeds PCRE2's limits
            }
            const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data.get());
            Found match{vector[0], vector[1] - vector[0], {}};
            const uint32_t groups = pcre2_get_ovector_count(data.get());
            uint32_t captures = 0;
            pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
            for (uint32_t group = 1; group <= captures && group < groups; ++group) {
                if (vector[2 * group] == PCRE2_UNSET) {
                    match.groups.emplace_back();
                } else {
                    match.groups.push_back(Value::Text(std::u16string_view(subject).substr(
                        vector[2 * group], vector[2 * group + 1] - vector[2 * group])));
                }
            }
            found.push_back(std::move(match));
            if (!all) {
                break;
            }
            at = vector[1] > vector[0] ? vector[1] : vector[1] + 1;  // past an empty match
        }
        return found;
    }

    // The replacement text with $1..$99, $&, $`, $' and $$ put in.
    static Text Substitute(const Text& with, const Text& subject, const Found& found) {
        Text result;
        for (std::size_t i = 0; i < with.size(); ++i) {
            const char16_t c = with[i];
            if (c != u'$' || i + 1 == with.size()) {
                result += c;
                continue;
            }
            const char16_t next = with[i + 1];
            if (next == u'$') {
                result += u'$';
                ++i;
            } else if (next == u'&') {
                result += subject.substr(found.start, found.length);
                ++i;
            } else if (next == u'`') {
                result += subject.substr(0, found.start);
                ++i;
            } else if (next == u'\'') {
                result += subject.substr(found.start + found.length);
                ++i;
            } else if (next >= u'0' && next <= u'9') {
                std::size_t group = next - u'0';
                std::size_t used = 1;
                if (i + 2 < with.size() && with[i + 2] >= u'0' && with[i + 2] <= u'9' &&
                    group * 10 + (with[i + 2] - u'0') <= found.groups.size()) {
                    group = group * 10 + (with[i + 2] - u'0');
                    used = 2;
                }
                if (group == 0 || group > found.groups.size()) {
                    result += c;
                    continue;
                }
                result += found.groups[group - 1].TextView();
                i += used;
            } else {
                result += c;
            }
        }
        return result;
    }

    Text m_pattern;
    bool m_ignoreCase = false;
    bool m_global = false;
    bool m_multiline = false;
    std::unique_ptr<pcre2_code, CodeDeleter> m_code;
};

}  // namespace

NativeObject* NewRegExp() {
    return new RegExp();
}

}  // namespace tavrel::script
