// The spy encoder's log, read back: one call a line, "name key=value ... -> result ...".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tavrel::testing {

struct SpyCall {
    // An entry point's name, or "load" and "unload" of the library.
    std::string name;
    // key=value fields, unescaped; the entry point's result under "result".
    std::map<std::string, std::string> fields;

    // The field's text, or "" if the line has none.
    std::string Field(const std::string& key) const;
    std::uint64_t Number(const std::string& key) const;
};

std::vector<SpyCall> ReadSpyLog(const std::string& path);
std::vector<std::string> CallNames(const std::vector<SpyCall>& calls);
std::vector<std::uint8_t> FromHex(const std::string& hex);

}  // namespace tavrel::testing
