#include "library_search.h"

#include <algorithm>

namespace tavrel {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The line's keyword (followed by a blank) is removed; false if the line has another start.
bool TakeKeyword(std::string_view& line, std::string_view keyword) {
    if (line.size() <= keyword.size() || line.substr(0, keyword.size()) != keyword ||
        !IsBlank(line[keyword.size()])) {
        return false;
    }
    line.remove_prefix(keyword.size());
    return true;
}

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    while (true) {
        text = Trim(text);
        if (text.empty()) {
            return words;
        }
        const auto end = std::find_if(text.begin(), text.end(), IsBlank);
        const auto length = static_cast<std::size_t>(end - text.begin());
        words.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
    }
}

}  // namespace

std::vector<std::string> TrustedFolders(const std::vector<std::string>& folders) {
    std::vector<std::string> trusted;
    for (std::string folder : folders) {
        if (folder.empty() || folder.front() != '/' || folder.find('\0') != std::string::npos) {
            continue;
        }
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        if (std::find(trusted.begin(), trusted.end(), folder) == trusted.end()) {
            trusted.push_back(std::move(folder));
        }
    }
    return trusted;
}

std::vector<LoaderConfigEntry> ParseLoaderConfig(std::string_view text) {
    std::vector<LoaderConfigEntry> config;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        if (TakeKeyword(line, "include")) {
            for (std::string& pattern : SplitWords(line)) {
                config.push_back({LoaderConfigEntry::Kind::Include, std::move(pattern)});
            }
        } else if (!TakeKeyword(line, "hwcap")) {
            config.push_back({LoaderConfigEntry::Kind::Folder, std::string(line)});
        }
    }
    return config;
}

}  // namespace tavrel
