// The default name proposed by the dialog, and the character-safe cut of narrow text.
#include <algorithm>
#include <cstring>

#include "narrow_char.h"
#include "save_dialog.h"

namespace tavrel {

std::size_t FitNarrowText(std::string_view text, std::size_t maxBytes,
                          NarrowCharLength charLength) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t length =
            std::clamp<std::size_t>(charLength(text.substr(end)), 1, text.size() - end);
        if (length > maxBytes - end) {
            break;
        }
        end += length;
    }
    return end;
}

void SetDefaultName(FileNameBuffer& fileName, std::string_view name) {
    fileName.fill('\0');
    name = name.substr(0, name.find('\0'));
    const std::size_t length = FitNarrowText(name, fileName.size() - 1, PlatformNarrowCharLength);
    std::memcpy(fileName.data(), name.data(), length);
}

}  // namespace tavrel
