// The folders of a Windows search list (the PATH variable) that a library may be looked for
// in: those that name the same place from any current directory and any current drive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// Entries are separated by ';' and may be quoted ("C:\Program Files\x"). Kept, in order and
// without trailing separators: a drive's absolute folder ("C:\x", "C:/x") and a network one
// ("\\server\share\x"). Dropped: empty entries, "." and every other relative folder, a folder
// relative to a drive's current one ("C:x") or to the current drive's root ("\x").
std::vector<std::wstring> AbsoluteSearchFolders(std::wstring_view list);

}  // namespace tavrel
