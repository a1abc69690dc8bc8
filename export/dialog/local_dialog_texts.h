// The Save dialog's fixed texts in the user's character set, for the dialogs that stand in for
// the Windows one (which takes the Big5 bytes as they are).
#pragma once

#include <string>

namespace tavrel {

struct LocalDialogTexts {
    std::string title;
    std::string mp3FilterName;
    std::string allFilterName;
};

// The texts converted from Big5 to `codeset` (an iconv name). If any of them cannot be
// converted, all three come in English, so that the dialog never mixes languages or shows
// replacement characters.
LocalDialogTexts ConvertDialogTexts(const char* codeset);

// The character set of the user's locale as the environment names it (LC_ALL, LC_CTYPE, LANG),
// read without changing the process's own locale, which belongs to the host.
std::string UserCodeset();

inline LocalDialogTexts UserDialogTexts() {
    return ConvertDialogTexts(UserCodeset().c_str());
}

}  // namespace tavrel
