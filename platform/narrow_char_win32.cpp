// On Windows narrow text is in the ANSI code page, which may be a double-byte one (950).
#include <windows.h>

#include "narrow_char.h"

namespace tavrel {

std::size_t PlatformNarrowCharLength(std::string_view text) {
    if (text.size() >= 2 && IsDBCSLeadByte(static_cast<BYTE>(text[0])) && text[1] != '\0') {
        return 2;
    }
    return 1;
}

}  // namespace tavrel
