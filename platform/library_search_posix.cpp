// The dynamic loader's configuration files, read as ldconfig reads them: include patterns are
// expanded with glob(3), in sorted order.
#include <glob.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "library_search.h"

namespace tavrel {
namespace {

// The system's own files are a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t kMaxConfigBytes = 1024 * 1024;
constexpr int kMaxIncludeDepth = 8;

bool ReadSmallRegularFile(const std::string& path, std::string& text) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > kMaxConfigBytes || error) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad() && text.size() <= kMaxConfigBytes;
}

std::vector<std::string> Expand(const std::string& pattern) {
    glob_t matches{};
    std::vector<std::string> paths;
    if (glob(pattern.c_str(), 0, nullptr, &matches) == 0) {
        for (std::size_t i = 0; i < matches.gl_pathc; ++i) {
            paths.emplace_back(matches.gl_pathv[i]);
        }
    }
    globfree(&matches);
    return paths;
}

void ReadInto(const std::string& file, int depth, std::vector<std::string>& folders) {
    std::string text;
    if (depth > kMaxIncludeDepth || !ReadSmallRegularFile(file, text)) {
        return;
    }
    const std::filesystem::path base = std::filesystem::path(file).parent_path();
    for (const LoaderConfigEntry& entry : ParseLoaderConfig(text)) {
        if (entry.kind == LoaderConfigEntry::Kind::Folder) {
            folders.push_back(entry.text);
            continue;
        }
        const std::string pattern =
            entry.text.front() == '/' ? entry.text : (base / entry.text).string();
        for (const std::string& included : Expand(pattern)) {
            ReadInto(included, depth + 1, folders);
        }
    }
}

}  // namespace

std::vector<std::string> ReadLoaderConfigFolders(const std::string& file) {
    std::vector<std::string> folders;
    ReadInto(file, 0, folders);
    return folders;
}

}  // namespace tavrel
