/*
 * Turns the spy's log text back into SpyCall records for tests to query. ReadSpyLog splits a line
 * at whitespace first and unescapes the values afterwards, so a path with spaces stays one field.
 * A log that cannot be opened gives an empty list.
 */
#include "spy_log.h"

#include <fstream>
#include <sstream>

namespace tavrel::testing {
namespace {

std::string Unescape(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the sign: "%20" becomes a space, a trailing "%2" stays as it
        // is.
        if (text[i] == '%' && text.size() - i > 2) {
            plain += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

}  // namespace

std::string SpyCall::Field(const std::string& key) const {
    const auto found = fields.find(key);
    return found == fields.end() ? std::string() : found->second;
}

std::uint64_t SpyCall::Number(const std::string& key) const {
    const std::string text = Field(key);
    // A missing field counts as 0; the spy's size of "-1" wraps to the largest value.
    return text.empty() ? 0 : std::stoull(text);
}

std::vector<SpyCall> ReadSpyLog(const std::string& path) {
    std::vector<SpyCall> calls;
    std::ifstream log(path);
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream words(line);
        SpyCall call;
        words >> call.name;
        std::string word;
        while (words >> word) {
            if (word == "->") {
                words >> call.fields["result"];
            } else if (const auto equals = word.find('='); equals != std::string::npos) {
                // Cuts at the first '=', so "path=a=b" keeps "a=b".
                call.fields[word.substr(0, equals)] = Unescape(word.substr(equals + 1));
            }
        }
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<std::string> CallNames(const std::vector<SpyCall>& calls) {
    std::vector<std::string> names;
    for (const auto& call : calls) {
        names.push_back(call.name);
    }
    return names;
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // i never passes the size, so the unsigned difference cannot wrap; an odd last digit is
    // dropped.
    for (std::size_t i = 0; hex.size() - i >= 2; i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

}  // namespace tavrel::testing
