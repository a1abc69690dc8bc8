// Fuzz target: the rules the terminal and zenity dialogs apply to a typed answer. An accepted
// answer gives an absolute path with an extension that fits the buffer, NUL-terminated; a
// refused one leaves the buffer as it was and has a reason to show; an answer that holds a NUL
// byte is refused for it. Run in a folder of its own
// holding a file, a folder and a pipe.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz_check.h"
#include "save_path_rules.h"

namespace {

namespace fs = std::filesystem;

// The folder the answers are taken from, removed at exit.
class AnswerFolder {
  public:
    AnswerFolder() {
        std::string pattern = (fs::temp_directory_path() / "tavrel-fuzz-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        m_folder = pattern;
        fs::create_directory(m_folder / "sub");
        std::ofstream(m_folder / "clip.mp3") << "x";
        FUZZ_CHECK(::mkfifo((m_folder / "pipe.mp3").c_str(), 0600) == 0);
        fs::current_path(m_folder);
    }
    ~AnswerFolder() {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(m_folder, ignored);
    }
    AnswerFolder(const AnswerFolder&) = delete;
    AnswerFolder& operator=(const AnswerFolder&) = delete;

  private:
    fs::path m_folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static AnswerFolder folder;
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    tavrel::FileNameBuffer fileName;
    fileName.fill('#');
    const tavrel::SavePathVerdict verdict = tavrel::ApplySavePathRules(answer, fileName);
    // A NUL byte is refused, never cut at: the name would end short of what was typed.
    FUZZ_CHECK((answer.find('\0') != std::string_view::npos) ==
               (verdict == tavrel::SavePathVerdict::kHoldsNul));
    if (verdict != tavrel::SavePathVerdict::kAccepted) {
        FUZZ_CHECK(!tavrel::SavePathVerdictText(verdict).empty());
        for (const char c : fileName) {
            FUZZ_CHECK(c == '#');
        }
        return 0;
    }
    const char* end = static_cast<const char*>(std::memchr(fileName.data(), '\0', fileName.size()));
    FUZZ_CHECK(end != nullptr);
    const fs::path path(
        std::string(fileName.data(), static_cast<std::size_t>(end - fileName.data())));
    FUZZ_CHECK(path.is_absolute());
    FUZZ_CHECK(path.filename().has_extension());
    std::error_code error;
    FUZZ_CHECK(fs::is_directory(path.parent_path(), error));
    FUZZ_CHECK(!fs::is_directory(path, error));
    return 0;
}
