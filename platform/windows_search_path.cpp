#include "windows_search_path.h"

namespace tavrel {
namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool IsAbsolute(std::wstring_view folder) {
    if (folder.size() >= 3 && IsDriveLetter(folder[0]) && folder[1] == L':' &&
        IsSeparator(folder[2])) {
        return true;
    }
    // A network folder needs a server name after the two separators.
    return folder.size() > 2 && IsSeparator(folder[0]) && IsSeparator(folder[1]) &&
           !IsSeparator(folder[2]);
}

}  // namespace

std::vector<std::wstring> AbsoluteSearchFolders(std::wstring_view list) {
    std::vector<std::wstring> folders;
    std::wstring entry;
    bool quoted = false;
    auto finish = [&] {
        // A drive's root keeps its separator: "C:" alone is relative.
        while (entry.size() > 3 && IsSeparator(entry.back())) {
            entry.pop_back();
        }
        if (IsAbsolute(entry)) {
            folders.push_back(entry);
        }
        entry.clear();
    };
    for (const wchar_t c : list) {
        if (c == L'"') {
            quoted = !quoted;
        } else if (c == L';' && !quoted) {
            finish();
        } else {
            entry.push_back(c);
        }
    }
    finish();
    return folders;
}

}  // namespace tavrel
