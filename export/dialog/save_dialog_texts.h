// The fixed texts and settings of the Save dialog. The texts that are not plain ASCII are
// Big5 (code page 950) bytes, handed unchanged to the Windows ANSI dialog.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavrel::save_dialog_texts {

// "儲存檔案" (Save file)
inline constexpr char kTitle[] = "\xC0\x78\xA6\x73\xC0\xC9\xAE\xD7";
// "MP3 聲音檔案" (MP3 sound files)
inline constexpr char kMp3FilterName[] = "MP3 \xC1\x6E\xAD\xB5\xC0\xC9\xAE\xD7";
inline constexpr char kMp3Pattern[] = "*.mp3";
// "所有檔案" (All files)
inline constexpr char kAllFilterName[] = "\xA9\xD2\xA6\xB3\xC0\xC9\xAE\xD7";
inline constexpr char kAllPattern[] = "*.*";

// Pairs of filter name and pattern, each NUL-terminated, closed by an empty text: the literal's
// own terminator is the second NUL of the end.
inline constexpr char kFilterList[] =
    "MP3 \xC1\x6E\xAD\xB5\xC0\xC9\xAE\xD7\0"
    "*.mp3\0"
    "\xA9\xD2\xA6\xB3\xC0\xC9\xAE\xD7\0"
    "*.*\0";
inline constexpr std::string_view kFilterListBytes{kFilterList, sizeof kFilterList};
static_assert(kFilterListBytes.ends_with(std::string_view("\0\0", 2)));

inline constexpr char kDefaultExtension[] = "mp3";
inline constexpr std::uint32_t kFilterIndex = 1;  // the first pair, MP3 files

inline constexpr std::uint32_t kOverwritePrompt = 0x2;  // OFN_OVERWRITEPROMPT
inline constexpr std::uint32_t kPathMustExist = 0x800;  // OFN_PATHMUSTEXIST
inline constexpr std::uint32_t kFlags = kOverwritePrompt | kPathMustExist;
static_assert(kFlags == 0x802);

}  // namespace tavrel::save_dialog_texts
