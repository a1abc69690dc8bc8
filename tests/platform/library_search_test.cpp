// The Linux loader's search for a bare name: only trusted folders, whatever LD_LIBRARY_PATH
// holds, and the loader's configuration files read as ldconfig reads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "child_process.h"
#include "fifo.h"
#include "library_loader.h"
#include "library_redirect.h"
#include "library_search.h"
#include "pipe_guard.h"
#include "temp_dir.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using Folders = std::vector<std::string>;

// TrustedFolders drops what is not absolute, strips trailing slashes and keeps the first of equal
// folders in the order given: "/usr/lib/", "/usr/lib" and "/usr/lib//" leave one "/usr/lib", while
// "/b", "/a", "/b" leave "/b", "/a". The root stays "/" instead of shrinking to nothing, and a
// folder holding a NUL byte is dropped whole, not cut to "/a".
TEST(LibrarySearch, KeepsOnlyAbsoluteFoldersOnceEach) {
    const struct {
        Folders given;
        Folders kept;
    } cases[] = {
        {{"", "/usr/local/lib"}, {"/usr/local/lib"}},
        {{"/usr/local/lib", ""}, {"/usr/local/lib"}},
        {{".", "./", "..", "lib", "lib/x86_64", "~/lib", "$ORIGIN/lib"}, {}},
        {{"/usr/lib/", "/usr/lib", "/usr/lib//"}, {"/usr/lib"}},
        {{"/b", "/a", "/b"}, {"/b", "/a"}},
        {{"/", "//"}, {"/"}},
        {{std::string("/a\0b", 4)}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrustedFolders(c.given), c.kept) << ::testing::PrintToString(c.given);
    }
}

// An include line gives one entry per pattern, so the line with two patterns yields two, still
// unexpanded and in order. The keyword must be a whole word, ended by a space or a tab:
// "includes/folder" is a folder. The hwcap line yields nothing, and neither a trailing comment, a
// carriage return nor a missing last newline changes an entry.
TEST(LibrarySearch, ParsesTheLoaderConfigurationSyntax) {
    using Kind = LoaderConfigEntry::Kind;
    const auto entries = ParseLoaderConfig(
        "# comment\n"
        "/usr/local/lib\n"
        "  /opt/a/lib  # trailing comment\r\n"
        "\n"
        "include /etc/ld.so.conf.d/*.conf  more/*.conf\n"
        "hwcap 0 nosegneg\n"
        "include\tone.conf\n"
        "includes/folder\n"
        "/last/without/newline");
    EXPECT_EQ(entries, (std::vector<LoaderConfigEntry>{
                           {Kind::Folder, "/usr/local/lib"},
                           {Kind::Folder, "/opt/a/lib"},
                           {Kind::Include, "/etc/ld.so.conf.d/*.conf"},
                           {Kind::Include, "more/*.conf"},
                           {Kind::Include, "one.conf"},
                           {Kind::Folder, "includes/folder"},
                           {Kind::Folder, "/last/without/newline"},
                       }));
}

// The temporary stream is closed at the end of its statement, so the text is on disk before the
// caller reads it. Binary mode keeps the line ends as given.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LibrarySearch, ReadsIncludedFilesInSortedOrderRelativeToTheirFile) {
    testing::TempDir dir;
    const fs::path conf = dir.path() / "ld.so.conf";
    Write(conf, "/first\ninclude conf.d/*.conf " + (dir.path() / "abs.conf").string() +
                    "\ninclude ld.so.conf\n/after\n");
    Write(dir.path() / "conf.d/b.conf", "/from/b\n");
    // This pattern is resolved against conf.d, the folder of the file that holds it; resolved
    // against the top file's folder it would miss nested/n.conf.
    Write(dir.path() / "conf.d/a.conf", "/from/a\ninclude nested/*.conf\n");
    Write(dir.path() / "conf.d/nested/n.conf", "/from/nested\n");
    Write(dir.path() / "conf.d/ignored.txt", "/not/read\n");
    Write(dir.path() / "abs.conf", "/from/abs\n");
    // A folder whose name matches *.conf: the pattern finds it, yet it must add no entry and not
    // end the reading.
    fs::create_directories(dir.path() / "conf.d/folder.conf");

    const Folders folders = ReadLoaderConfigFolders(conf.string());
    // The file includes itself: read again a bounded number of times, then the reading ends.
    const Folders once = {"/first", "/from/a", "/from/nested", "/from/b", "/from/abs"};
    // Five folders and at least the closing "/after"; asserted first because begin() + 5 below
    // needs that many elements.
    ASSERT_GE(folders.size(), once.size() + 1);
    EXPECT_EQ(Folders(folders.begin(), folders.begin() + 5), once);
    EXPECT_EQ(folders.back(), "/after");
    // Repeats from the self-include collapse to their first occurrence, so this result does not
    // depend on how many times the file was read again.
    EXPECT_EQ(TrustedFolders(folders),
              (Folders{"/first", "/from/a", "/from/nested", "/from/b", "/from/abs", "/after"}));
    EXPECT_TRUE(ReadLoaderConfigFolders((dir.path() / "missing.conf").string()).empty());
    EXPECT_TRUE(ReadLoaderConfigFolders((dir.path() / "conf.d").string()).empty());
}

// Compares the files themselves, not their spelling, so a link matches its target while a copy
// with the same bytes does not. A path that cannot be examined, such as the probe's "none", counts
// as different instead of throwing.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// What the probe printed, by name.
std::map<std::string, std::string> ProbeLoads(const fs::path& workDir,
                                              const std::optional<std::string>& libraryPath,
                                              const Folders& namesAndSymbols) {
    // The probe runs as a child because the system's loader takes LD_LIBRARY_PATH from the
    // environment at program start; setting it in this process would come too late. The -C option
    // moves only the child, so this test's own current folder stays put.
    Folders argv = {"env", "-C", workDir.string()};
    if (libraryPath) {
        argv.push_back("LD_LIBRARY_PATH=" + *libraryPath);
    } else {
        // Unset is a case of its own, apart from set but empty, and a value inherited from the
        // test's environment must not leak in.
        argv.insert(argv.end(), {"-u", "LD_LIBRARY_PATH"});
    }
    argv.push_back(TAVREL_LOADER_SEARCH_PROBE);
    argv.insert(argv.end(), namesAndSymbols.begin(), namesAndSymbols.end());
    const ChildResult result = RunChild(argv);
    EXPECT_TRUE(result.exitKnown && result.exitCode == 0) << "the probe failed";
    std::map<std::string, std::string> loaded;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // Split at the first equals sign, so a path that contains another one stays whole.
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            loaded[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return loaded;
}

TEST(LibrarySearch, CurrentFolderIsNeverSearchedWhateverTheLibraryPathSays) {
    // A system library that the probe does not load on its own, and the project installs.
    const std::string systemName = "libmp3lame.so.0";
    const std::string beside = TAVREL_PROBE_BESIDE_NAME;
    const std::string planted = "tavrel_planted.so";
    const std::string extraName = "tavrel_probe_extra.so";
    // The loader under test runs inside the probe, so the folder beside the program is the
    // probe's, not this test's.
    const fs::path besideFile = fs::path(TAVREL_LOADER_SEARCH_PROBE).parent_path() / beside;

    testing::TempDir dir;
    const fs::path work = dir.path() / "work";
    const fs::path extra = dir.path() / "extra";
    for (const fs::path& folder : {work, work / "rel", extra}) {
        fs::create_directories(folder);
    }
    for (const fs::path& folder : {work, work / "rel"}) {
        // Real, loadable libraries are planted under every name asked for, so a search that
        // strayed into the current folder or rel would succeed and be noticed.
        for (const std::string& name : {planted, systemName, beside, extraName}) {
            fs::copy_file(testing::kSpyEncoder, folder / name);
        }
    }
    fs::copy_file(testing::kSpyEncoder, extra / extraName);

    const std::string e = extra.string();
    const std::optional<std::string> paths[] = {
        ":" + e,
        e + ":",
        e + "::/usr/lib",
        "::" + e + "::",
        ".:" + e,
        "./:" + e,
        "rel:" + e,
        "rel/:" + e,
        ":",
        "::",
        "",
        ".",
        "rel",
        std::nullopt,
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path ? "LD_LIBRARY_PATH=\"" + *path + "\"" : "no LD_LIBRARY_PATH");
        // Arguments go in pairs, a library name and a symbol to look up in it. A name the probe
        // did not report reads as an empty string below, which fails the checks instead of passing
        // for "none".
        auto loaded = ProbeLoads(work, path,
                                 {planted, "beInitStream", systemName, "lame_init", beside,
                                  "beInitStream", extraName, "beInitStream"});
        EXPECT_EQ(loaded[planted], "none");
        const fs::path system = loaded[systemName];
        EXPECT_TRUE(system.is_absolute() && fs::exists(system)) << system;
        EXPECT_FALSE(SameFile(system, work / systemName) ||
                     SameFile(system, work / "rel" / systemName))
            << system;
        EXPECT_TRUE(SameFile(loaded[beside], besideFile)) << loaded[beside];
        // With "rel:" + e the extra folder must still be found past the refused entry; with "rel"
        // alone, the copies in work and work/rel must stay unseen.
        if (path && path->find(e) != std::string::npos) {
            EXPECT_TRUE(SameFile(loaded[extraName], extra / extraName))
                << "an absolute folder of the library path is still searched";
        } else {
            EXPECT_EQ(loaded[extraName], "none");
        }
    }
}

// dlopen waits on a named pipe for a writer. A pipe in a library's place is refused without
// being read: named by its path, and as a bare name beside this program, where the encoder
// library is looked for first.
TEST(LibrarySearch, ANamedPipeInALibrarysPlaceIsRefusedWithoutWaiting) {
    testing::TempDir dir;
    const std::string byPath = dir.File("libpipe.so");
    // The program's folder is shared, unlike the temporary one, so the process id keeps test
    // processes running at once from colliding.
    const std::string bareName = "tavrel_pipe_" + std::to_string(::getpid()) + ".so";
    const fs::path besideThisProgram = fs::read_symlink("/proc/self/exe").parent_path() / bareName;
    // First the name handed to the loader, then the place where the pipe is made.
    const std::pair<std::string, std::string> cases[] = {{byPath, byPath},
                                                         {bareName, besideThisProgram.string()}};
    for (const auto& [name, pipe] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(testing::MakeFifo(pipe)) << pipe;
        // Starts as true so that only a Load that finished and gave null passes the check below.
        bool loaded = true;
        std::string error;
        EXPECT_TRUE(testing::ReturnsWithoutAWriter(pipe, [&] {
            loaded = MakePlatformLibraryLoader()->Load(name, error) != nullptr;
        })) << "the loader waited on the pipe";
        // Removed before the checks: the pipe beside the program is outside the temporary folder
        // and would otherwise stay behind.
        std::error_code ignored;
        fs::remove(pipe, ignored);
        EXPECT_FALSE(loaded);
        // The message must hold the pipe's full path even for the bare name, which shows that the
        // search reached the pipe and did not merely find nothing.
        EXPECT_NE(error.find(pipe + ": not a regular file"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace tavrel
