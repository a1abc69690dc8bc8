// The platform's view of narrow text: where one character ends. Windows asks the ANSI code
// page (double-byte code pages have lead bytes); Linux reads UTF-8 sequences.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavrel {

// Byte length of the character that starts `text` (non-empty): at least 1, at most text.size().
// A malformed or truncated sequence counts as one byte per byte.
using NarrowCharLength = std::size_t (*)(std::string_view text);

std::size_t PlatformNarrowCharLength(std::string_view text);

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a character boundary,
// walking characters from the start, as double-byte text must be read.
std::size_t FitNarrowText(std::string_view text, std::size_t maxBytes, NarrowCharLength charLength);

}  // namespace tavrel
