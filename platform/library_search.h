// Where a library named without a folder may be looked for on Linux: the dynamic loader's own
// folders, kept only where they cannot depend on the current directory, and the folders of
// its configuration files (ld.so.conf), which its cache covers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The folders of a search list that name the same place from any current directory: absolute
// ones, each once, in their first place, without trailing slashes. An empty entry (which the
// loader reads as "."), "." itself and any relative folder are dropped.
std::vector<std::string> TrustedFolders(const std::vector<std::string>& folders);

// One file in the syntax of ld.so.conf: a folder per line, "include" lines with patterns
// (relative ones are relative to the file's own folder), "hwcap" lines (obsolete, ignored)
// and comments from "#" on. Entries keep the file's order: an include is read where it stands.
struct LoaderConfigEntry {
    enum class Kind { Folder, Include };
    Kind kind;
    std::string text;  // the folder, or one include pattern
    bool operator==(const LoaderConfigEntry&) const = default;
};
std::vector<LoaderConfigEntry> ParseLoaderConfig(std::string_view text);

// The folders of a configuration file and of the files it includes, in the order read. A
// file that is missing, not a regular file or too large adds nothing; includes go a few
// levels deep at most, so a file that includes itself ends.
std::vector<std::string> ReadLoaderConfigFolders(const std::string& file);

// The dynamic loader's main configuration file.
inline constexpr const char* kLoaderConfigFile = "/etc/ld.so.conf";

}  // namespace tavrel
