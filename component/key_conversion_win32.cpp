// WideCharToMultiByte on the ANSI code page, the buffer sized by the conversion itself so that
// code pages of more than two bytes per character (UTF-8 among them) lose nothing.
#include <vector>

#include "key_conversion.h"

namespace tavrel {

std::string NarrowFromBstr(BSTR text) {
    if (text == nullptr || text[0] == 0) {
        return std::string();
    }
    const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return std::string();
    }
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, buffer.data(), needed, nullptr, nullptr);
    return std::string(buffer.data());
}

}  // namespace tavrel
