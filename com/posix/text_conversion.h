// UTF-16 text of the COM side and UTF-8 text of the file system.
#pragma once

#include <string>
#include <string_view>

#include "com_base.h"

namespace tavrel::com {

// Unpaired surrogates become U+FFFD. A null text gives the empty text.
std::string Utf8FromUtf16(const OLECHAR* text);
std::string Utf8FromUtf16(std::u16string_view text);
// Malformed bytes become U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

}  // namespace tavrel::com
