// On Windows the loader goes on from the safe search to the Windows folder and the absolute
// folders of PATH, as a program's search does, yet a relative PATH entry never leads it to the
// current directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "library_loader.h"
#include "library_redirect.h"
#include "scoped_current_dir.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

const std::string kBesideName = TAVREL_PROBE_BESIDE_NAME;
const std::string kPathOnlyName = TAVREL_PROBE_SYSTEM_NAME;

// The build's folder of spies as Wine names it: its file system's root is the drive Z:.
std::string PathFolder() {
    const auto unix = testing::GetEnv("TAVREL_PROBE_PATH_DIR");
    if (!unix || unix->empty() || unix->front() != '/') {
        return {};
    }
    std::string folder = "Z:" + *unix;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder;
}

TEST(LibrarySearchPath, AbsolutePathFolderIsSearchedAfterTheModuleFolder) {
    const std::string folder = PathFolder();
    ASSERT_FALSE(folder.empty()) << "TAVREL_PROBE_PATH_DIR names no folder";
    auto loader = MakePlatformLibraryLoader();
    ASSERT_EQ(loader->Load(kPathOnlyName), nullptr) << "found before PATH names its folder";

    testing::ScopedEnv path("PATH", ".;relative;;" + folder + "\\;C:\\windows\\system32");
    auto pathOnly = loader->Load(kPathOnlyName);
    ASSERT_NE(pathOnly, nullptr) << "a library only in a PATH folder";
    EXPECT_EQ(pathOnly->Find("beWriteInfoTag"), nullptr) << "the copy in the PATH folder";
    // The same name beside the module still wins over the PATH folder's copy.
    auto beside = loader->Load(kBesideName);
    ASSERT_NE(beside, nullptr);
    EXPECT_NE(beside->Find("beWriteInfoTag"), nullptr);
}

TEST(LibrarySearchPath, RelativePathEntriesNeverReachTheCurrentDirectory) {
    testing::TempDir dir;
    const std::string planted = "tavrel_planted_library.dll";
    fs::create_directory(dir.path() / "sub");
    fs::copy_file(testing::kSpyEncoder, dir.path() / planted);
    fs::copy_file(testing::kSpyEncoder, dir.path() / "sub" / "tavrel_planted_in_sub.dll");
    testing::ScopedCurrentDir inside(dir.path());
    testing::ScopedEnv path("PATH", ".;;sub;.\\sub;C:sub;\\");
    auto loader = MakePlatformLibraryLoader();
    EXPECT_EQ(loader->Load(planted), nullptr);
    EXPECT_EQ(loader->Load("tavrel_planted_in_sub.dll"), nullptr);
}

}  // namespace
}  // namespace tavrel
