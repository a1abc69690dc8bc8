#include "script_constants.h"

#include <string>
#include <unordered_map>

#include "script_names.h"

namespace tavrel::script {
namespace {

struct NumberConstant {
    const char* name;  // in lower case
    LONG value;
};

constexpr NumberConstant kNumbers[] = {
    // Comparisons.
    {"vbbinarycompare", 0},
    {"vbtextcompare", 1},
    {"vbdatabasecompare", 2},
    // VarType.
    {"vbempty", 0},
    {"vbnull", 1},
    {"vbinteger", 2},
    {"vblong", 3},
    {"vbsingle", 4},
    {"vbdouble", 5},
    {"vbcurrency", 6},
    {"vbdate", 7},
    {"vbstring", 8},
    {"vbobject", 9},
    {"vberror", 10},
    {"vbboolean", 11},
    {"vbvariant", 12},
    {"vbdataobject", 13},
    {"vbdecimal", 14},
    {"vbbyte", 17},
    {"vbarray", 8192},
    // Days and weeks.
    {"vbusesystemdayofweek", 0},
    {"vbsunday", 1},
    {"vbmonday", 2},
    {"vbtuesday", 3},
    {"vbwednesday", 4},
    {"vbthursday", 5},
    {"vbfriday", 6},
    {"vbsaturday", 7},
    {"vbusesystem", 0},
    {"vbfirstjan1", 1},
    {"vbfirstfourdays", 2},
    {"vbfirstfullweek", 3},
    // FormatDateTime.
    {"vbgeneraldate", 0},
    {"vblongdate", 1},
    {"vbshortdate", 2},
    {"vblongtime", 3},
    {"vbshorttime", 4},
    // Tristate.
    {"vbusedefault", -2},
    {"vbtrue", -1},
    {"vbfalse", 0},
    // MsgBox buttons, icons and answers.
    {"vbokonly", 0},
    {"vbokcancel", 1},
    {"vbabortretryignore", 2},
    {"vbyesnocancel", 3},
    {"vbyesno", 4},
    {"vbretrycancel", 5},
    {"vbcritical", 16},
    {"vbquestion", 32},
    {"vbexclamation", 48},
    {"vbinformation", 64},
    {"vbdefaultbutton1", 0},
    {"vbdefaultbutton2", 256},
    {"vbdefaultbutton3", 512},
    {"vbdefaultbutton4", 768},
    {"vbapplicationmodal", 0},
    {"vbsystemmodal", 4096},
    {"vbok", 1},
    {"vbcancel", 2},
    {"vbabort", 3},
    {"vbretry", 4},
    {"vbignore", 5},
    {"vbyes", 6},
    {"vbno", 7},
    // Colours.
    {"vbblack", 0x000000},
    {"vbred", 0x0000FF},
    {"vbgreen", 0x00FF00},
    {"vbyellow", 0x00FFFF},
    {"vbblue", 0xFF0000},
    {"vbmagenta", 0xFF00FF},
    {"vbcyan", 0xFFFF00},
    {"vbwhite", 0xFFFFFF},
    // Errors raised by objects of a script's own.
    {"vbobjecterror", static_cast<LONG>(0x80040000)},
};

struct TextConstant {
    const char* name;
    const char16_t* text;
};

constexpr TextConstant kTexts[] = {
    {"vbcr", u"\r"},          {"vblf", u"\n"},       {"vbcrlf", u"\r\n"},
    {"vbnewline", u"\r\n"},   {"vbtab", u"\t"},      {"vbformfeed", u"\f"},
    {"vbverticaltab", u"\v"}, {"vbnullstring", u""}, {"vbback", u"\b"},
};

}  // namespace

bool FindConstant(std::string_view name, Value& value) {
    if (name.size() < 3 || (name[0] != 'v' && name[0] != 'V')) {
        return false;
    }
    // Values are made on each use: a text value's buffer must not be shared between runs.
    struct Entry {
        bool text;
        LONG number;
        std::u16string_view characters;
    };
    static const std::unordered_map<std::string, Entry> constants = [] {
        std::unordered_map<std::string, Entry> all;
        for (const NumberConstant& constant : kNumbers) {
            all[constant.name] = {false, constant.value, {}};
        }
        for (const TextConstant& constant : kTexts) {
            all[constant.name] = {true, 0, constant.text};
        }
        all["vbnullchar"] = {true, 0, std::u16string_view(u"\0", 1)};
        return all;
    }();
    const auto found = constants.find(Lower(name));
    if (found == constants.end()) {
        return false;
    }
    const Entry& entry = found->second;
    value = entry.text ? Value::Text(entry.characters) : Value::Whole(entry.number);
    return true;
}

}  // namespace tavrel::script
