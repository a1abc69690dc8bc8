// The platform's loader: bare names are found beside this program before the system's
// search, never in the current directory; a missing library or symbol gives null.
#include <gtest/gtest.h>

#include <filesystem>

#include "library_loader.h"
#include "library_redirect.h"
#include "scoped_current_dir.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// The spy, copied by the build beside this program and into a folder on the system's search
// path under these names.
const std::string kBesideName = TAVREL_PROBE_BESIDE_NAME;
const std::string kSystemOnlyName = TAVREL_PROBE_SYSTEM_NAME;

TEST(LibraryLoader, MissingLibraryGivesNull) {
    auto loader = MakePlatformLibraryLoader();
    EXPECT_EQ(loader->Load("tavrel_no_such_library.so"), nullptr);
    EXPECT_EQ(loader->Load("/nonexistent/folder/tavrel_no_such_library.so"), nullptr);
    EXPECT_EQ(loader->Load(""), nullptr);
    testing::TempDir dir;
    const std::string notALibrary = dir.File("not_a_library.so");
    std::FILE* file = std::fopen(notALibrary.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("plain text", file);
    std::fclose(file);
    EXPECT_EQ(loader->Load(notALibrary), nullptr);
}

TEST(LibraryLoader, FindsExportsByNameAndNullForMissingOnes) {
    auto library = MakePlatformLibraryLoader()->Load(testing::kSpyEncoderWithoutInfoTag);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library->Find("beInitStream"), nullptr);
    EXPECT_NE(library->Find("beWriteVBRHeader"), nullptr);
    EXPECT_EQ(library->Find("beWriteInfoTag"), nullptr);
    EXPECT_EQ(library->Find(""), nullptr);
    EXPECT_EQ(library->Find(nullptr), nullptr);
}

TEST(LibraryLoader, BareNameIsFoundBesideThisModule) {
    auto library = MakePlatformLibraryLoader()->Load(kBesideName);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library->Find("beInitStream"), nullptr);
}

TEST(LibraryLoader, ModuleFolderComesBeforeTheSystemSearch) {
    // The system's search path holds a library of the same name without beWriteInfoTag.
    if (!testing::GetEnv("TAVREL_PROBE_SYSTEM_DIR")) {
        GTEST_SKIP() << "no folder on the system's search path was prepared";
    }
    auto loader = MakePlatformLibraryLoader();
    auto beside = loader->Load(kBesideName);
    ASSERT_NE(beside, nullptr);
    EXPECT_NE(beside->Find("beWriteInfoTag"), nullptr);
    auto systemOnly = loader->Load(kSystemOnlyName);
    ASSERT_NE(systemOnly, nullptr) << "the system's search is the fallback";
    EXPECT_EQ(systemOnly->Find("beWriteInfoTag"), nullptr);
}

TEST(LibraryLoader, NeverSearchesTheCurrentDirectory) {
    testing::TempDir dir;
    const std::string planted =
        "tavrel_planted_library" + fs::path(kBesideName).extension().string();
    fs::copy_file(testing::kSpyEncoder, dir.path() / planted);
    testing::ScopedCurrentDir inside(dir.path());
    EXPECT_EQ(MakePlatformLibraryLoader()->Load(planted), nullptr);
}

TEST(LibraryLoader, NameWithAFolderLoadsThatFileOnly) {
    testing::TempDir dir;
    EXPECT_NE(MakePlatformLibraryLoader()->Load(testing::kSpyEncoder), nullptr);
    // Not beside the module, though a file of that name is there.
    EXPECT_EQ(MakePlatformLibraryLoader()->Load((dir.path() / kBesideName).string()), nullptr);
}

}  // namespace
}  // namespace tavrel
