// The rules that stand in for the Windows dialog's: full path, ".mp3" added, 511 bytes, folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "save_path_rules.h"
#include "temp_folder.h"

namespace tavrel {
namespace {

using testing::TempFolder;

// A folder whose path is `length` bytes long, nested so that no name exceeds the system's limit.
std::string MakeFolderOfLength(const TempFolder& root, std::size_t length) {
    std::string path = root.Path();
    while (path.size() < length) {
        // One byte goes to the slash. From a 30-byte root to 400: room is 369, capped at 200,
        // giving 231 bytes; then room is 168, giving exactly 400. The loop condition keeps the
        // subtraction from wrapping below zero.
        const std::size_t room = length - path.size() - 1;
        path += "/" + std::string(std::min<std::size_t>(room, 200), 'd');
        // create_directory makes one level only, so each level has to exist before the next is
        // appended.
        std::filesystem::create_directory(path);
    }
    return path;
}

class SavePathRules : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty path means the temporary folder could not be made. The fatal assertion stops
        // here, since folder_ / "sub" would otherwise name "/sub" in the root folder.
        ASSERT_FALSE(folder_.Path().empty());
        std::filesystem::create_directory(folder_ / "sub");
    }
    TempFolder folder_;
};

// The table's initializers run from top to bottom before the loop starts, so every file, link,
// FIFO and socket they create is present for all the checks. Comma expressions create an entry and
// then yield the answer to try. Some cases lean on others: "/pipe" and the link to a FIFO need the
// pipe.mp3 that the FIFO case adds.
TEST_F(SavePathRules, AcceptsOrRefusesAsTheWindowsDialogWould) {
    const std::string dir = folder_.Path();
    // Room for a file name at the end of a long folder: "/" + name.
    const std::string deep = MakeFolderOfLength(folder_, 400);
    // Builds a path of `total` bytes, which must exceed the folder's length. With the 400-byte
    // folder, nameOf(507) has 106 letters and reaches 511 bytes with ".mp3"; nameOf(600) has 199,
    // still a legal single file name.
    const auto nameOf = [&](std::size_t total) {
        return deep + "/" + std::string(total - deep.size() - 1, 'f');
    };
    const struct {
        const char* what;
        // A std::string with an explicit length where needed, so that an answer can hold a NUL
        // byte.
        std::string answer;
        SavePathVerdict verdict;
        // Compared only for accepted answers; refused cases leave it empty.
        std::string path;
    } cases[] = {
        {"no extension", dir + "/take", SavePathVerdict::kAccepted, dir + "/take.mp3"},
        {"mp3 extension", dir + "/take.mp3", SavePathVerdict::kAccepted, dir + "/take.mp3"},
        {"other extension kept", dir + "/take.wav", SavePathVerdict::kAccepted, dir + "/take.wav"},
        {"dot file has no extension", dir + "/.take", SavePathVerdict::kAccepted,
         dir + "/.take.mp3"},
        // Cut at the NUL, the answer would name another file than the one typed.
        {"a NUL byte", dir + std::string("/nul\0tail.mp3", 13), SavePathVerdict::kHoldsNul, ""},
        {"a NUL byte at the end", dir + std::string("/take.mp3\0", 10), SavePathVerdict::kHoldsNul,
         ""},
        {"511 bytes", nameOf(507) + ".mp3", SavePathVerdict::kAccepted, nameOf(507) + ".mp3"},
        {"511 bytes with the extension added", nameOf(507), SavePathVerdict::kAccepted,
         nameOf(507) + ".mp3"},
        {"512 bytes", nameOf(508) + ".mp3", SavePathVerdict::kTooLong, ""},
        {"512 bytes with the extension added", nameOf(508), SavePathVerdict::kTooLong, ""},
        {"600 bytes", nameOf(600), SavePathVerdict::kTooLong, ""},
        {"folder missing", dir + "/none/take.mp3", SavePathVerdict::kFolderMissing, ""},
        {"folder is a file", folder_.AddFile("file") + "/take.mp3", SavePathVerdict::kFolderMissing,
         ""},
        {"empty", "", SavePathVerdict::kEmpty, ""},
        {"a folder", dir + "/sub", SavePathVerdict::kIsFolder, ""},
        {"a folder with a slash", dir + "/sub/", SavePathVerdict::kIsFolder, ""},
        {"a folder once the extension is added",
         (std::filesystem::create_directory(dir + "/x.mp3"), dir + "/x"),
         SavePathVerdict::kIsFolder, ""},
        // Writing there would stall (a FIFO without a reader) or keep no file.
        {"a FIFO", folder_.AddFifo("pipe.mp3"), SavePathVerdict::kNotAFile, ""},
        {"a FIFO once the extension is added", dir + "/pipe", SavePathVerdict::kNotAFile, ""},
        {"a link to a FIFO",
         (std::filesystem::create_symlink(dir + "/pipe.mp3", dir + "/link.mp3"), dir + "/link"),
         SavePathVerdict::kNotAFile, ""},
        {"a socket", folder_.AddSocket("socket.mp3"), SavePathVerdict::kNotAFile, ""},
        {"a device",
         (std::filesystem::create_symlink("/dev/null", dir + "/null.mp3"), dir + "/null"),
         SavePathVerdict::kNotAFile, ""},
        {"a link to a file",
         (std::filesystem::create_symlink(folder_.AddFile("file.mp3"), dir + "/to-file.mp3"),
          dir + "/to-file.mp3"),
         SavePathVerdict::kAccepted, dir + "/to-file.mp3"},
        {"a dangling link",
         (std::filesystem::create_symlink(dir + "/gone.mp3", dir + "/d.mp3"), dir + "/d.mp3"),
         SavePathVerdict::kAccepted, dir + "/d.mp3"},
    };
    for (const auto& c : cases) {
        FileNameBuffer buffer{};
        // Five bytes, so the NUL is copied too. The marker tells an untouched buffer from one that
        // was cleared or partly written.
        std::copy_n("kept", 5, buffer.begin());
        EXPECT_EQ(ApplySavePathRules(c.answer, buffer), c.verdict) << c.what;
        // A refused answer leaves the buffer alone.
        EXPECT_EQ(std::string(buffer.data()),
                  c.verdict == SavePathVerdict::kAccepted ? c.path : "kept")
            << c.what;
    }
}

TEST_F(SavePathRules, TakesARelativeAnswerFromTheCurrentFolder) {
    // The current folder belongs to the whole process, so it is saved here to be put back for
    // later tests.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder_.Path());
    FileNameBuffer buffer{};
    // "sub" exists because SetUp made it, so the folder rule passes and only the relative start
    // and the added extension are in play.
    const SavePathVerdict verdict = ApplySavePathRules("sub/song", buffer);
    // Restored before any check, and before the fixture removes the folder that is current until
    // now.
    std::filesystem::current_path(before);
    EXPECT_EQ(verdict, SavePathVerdict::kAccepted);
    // The match needs folder_ to hold its path with links resolved, as the system reports the
    // current folder.
    EXPECT_EQ(std::string(buffer.data()), folder_ / "sub/song.mp3");
}

}  // namespace
}  // namespace tavrel
