#include "script_command_line.h"

namespace tavrel::script {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::size_t SkipBlanks(std::string_view line, std::size_t at) {
    while (at < line.size() && IsBlank(line[at])) {
        ++at;
    }
    return at;
}

std::string ProgramName(std::string_view line, std::size_t& at) {
    std::string word;
    bool quoted = false;
    for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at) {
        if (line[at] == '"') {
            quoted = !quoted;
        } else {
            word += line[at];
        }
    }
    return word;
}

std::string Argument(std::string_view line, std::size_t& at) {
    std::string word;
    bool quoted = false;
    while (at < line.size() && (quoted || !IsBlank(line[at]))) {
        const char c = line[at];
        if (c == '\\') {
            std::size_t count = 0;
            while (at < line.size() && line[at] == '\\') {
                ++count;
                ++at;
            }
            const bool beforeQuote = at < line.size() && line[at] == '"';
            word.append(beforeQuote ? count / 2 : count, '\\');
            if (beforeQuote && count % 2 == 1) {
                word += '"';
                ++at;
            }
            continue;
        }
        if (c == '"') {
            if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
                word += '"';
                at += 2;
                continue;
            }
            quoted = !quoted;
            ++at;
            continue;
        }
        word += c;
        ++at;
    }
    return word;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = SkipBlanks(line, 0);
    if (at == line.size()) {
        return words;
    }
    words.push_back(ProgramName(line, at));
    for (at = SkipBlanks(line, at); at < line.size(); at = SkipBlanks(line, at)) {
        words.push_back(Argument(line, at));
    }
    return words;
}

}  // namespace tavrel::script
