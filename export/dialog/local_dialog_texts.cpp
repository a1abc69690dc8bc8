// Big5 to the user's character set with iconv; English when that fails.
#include "local_dialog_texts.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <optional>
#include <string_view>
#include <vector>

#include "save_dialog_texts.h"

namespace tavrel {

namespace {

constexpr char kSourceCodeset[] = "BIG5";
// The character set of the "C" locale, where nothing but ASCII can be shown.
constexpr char kAsciiCodeset[] = "ANSI_X3.4-1968";

class Converter final {
  public:
    explicit Converter(const char* codeset) : handle_(iconv_open(codeset, kSourceCodeset)) {}
    ~Converter() {
        if (IsOpen()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    std::optional<std::string> Convert(std::string_view text) {
        std::vector<char> in(text.begin(), text.end());
        // Four output bytes per input byte cover every multi-byte target; a stateful one
        // gets room for its shift sequences too.
        std::vector<char> out(in.size() * 4 + 16);
        char* inNext = in.data();
        std::size_t inLeft = in.size();
        char* outNext = out.data();
        std::size_t outLeft = out.size();
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(handle_, &inNext, &inLeft, &outNext, &outLeft) == static_cast<std::size_t>(-1) ||
            iconv(handle_, nullptr, nullptr, &outNext, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        return std::string(out.data(), outNext);
    }

  private:
    iconv_t handle_;
};

class Locale final {
  public:
    Locale() : handle_(newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {}
    ~Locale() {
        if (handle_ != static_cast<locale_t>(nullptr)) {
            freelocale(handle_);
        }
    }
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;

    locale_t Get() const { return handle_; }

  private:
    locale_t handle_;
};

LocalDialogTexts EnglishTexts() {
    return {"Save file", "MP3 sound files", "All files"};
}

}  // namespace

LocalDialogTexts ConvertDialogTexts(const char* codeset) {
    Converter converter(codeset);
    if (!converter.IsOpen()) {
        return EnglishTexts();
    }
    std::optional<std::string> title = converter.Convert(save_dialog_texts::kTitle);
    std::optional<std::string> mp3 = converter.Convert(save_dialog_texts::kMp3FilterName);
    std::optional<std::string> all = converter.Convert(save_dialog_texts::kAllFilterName);
    if (!title || !mp3 || !all) {
        return EnglishTexts();
    }
    return {std::move(*title), std::move(*mp3), std::move(*all)};
}

std::string UserCodeset() {
    const Locale user;
    if (user.Get() == static_cast<locale_t>(nullptr)) {
        // The environment names a locale that is not installed: programs fall back to "C".
        return kAsciiCodeset;
    }
    return nl_langinfo_l(CODESET, user.Get());
}

}  // namespace tavrel
