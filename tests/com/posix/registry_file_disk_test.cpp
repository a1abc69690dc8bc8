// The registry file on disk: its lock, what it refuses to read, who may write it and its
// folders, its links, the system-wide files under it, and what a writer killed mid-update leaves
// behind.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "fifo.h"
#include "file_permissions_apply.h"
#include "registry_fixture.h"
#include "scoped_env.h"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// The member registry is constructed before SetUp runs and destroyed after the test body, so it is
// in place for each path that the helpers and the tests ask for.
class RegistryFileOnDisk : public ::testing::Test {
  protected:
    // Several tests put files straight into the folder before any update has run, so it has to
    // exist already. A folder that is there already is no error for create_directories.
    void SetUp() override { fs::create_directories(Folder()); }

    // Asks RegistryPath() anew on each call and keeps nothing, because tests change the
    // environment or set up a second PrivateRegistry midway.
    static std::string Folder() { return fs::path(RegistryPath()).parent_path().string(); }

    // Sets one value; the result and the error text of the update.
    static HRESULT Set(const std::string& key, const std::string& name, std::string& error) {
        // The data is "x" throughout, since these tests care whether a key arrived and not what it
        // holds. The lambda only changes the tree in memory; reading, locking and writing the file
        // are left to UpdateRegistryFile.
        return com::UpdateRegistryFile(
            [&](com::RegistryTree& tree) { tree.SetValue(kRoot + key, name, "x"); }, error);
    }

    // Uses lstat, so a symbolic link reports itself and not its target; the S_ISLNK checks rest on
    // that. If the call fails, the zeroed struct yields mode 0 beside the recorded failure.
    static mode_t ModeOf(const std::string& path) {
        struct stat state {};
        EXPECT_EQ(::lstat(path.c_str(), &state), 0) << path;
        return state.st_mode;
    }

    // Names in the folder other than the registry and its lock.
    static std::vector<std::string> Strays(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // The lock file stays in the folder after an update, so it counts as expected;
            // whatever else turns up is a leftover or was put there by the test.
            if (name != "registry" && name != "registry.lock") {
                names.push_back(name);
            }
        }
        return names;
    }

    PrivateRegistry registry;
};

// An update reads the whole file, changes it and writes it back. Two writers that overlapped would
// each start from the same old text and the later one would drop the other's value, so a lost
// value here means the lock did not hold.
TEST_F(RegistryFileOnDisk, ConcurrentWritersKeepEveryUpdate) {
    constexpr int kWriters = 8;
    constexpr int kUpdates = 100;
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, so it runs neither the fixture's destructors nor the
        // rest of the test, both of which belong to the parent.
        if (child == 0) {
            // The count becomes the exit status, which keeps only eight bits. With 100 updates it
            // stays below 256, so it cannot wrap round to 0 and look like success; raising
            // kUpdates past 255 would break that.
            int failures = 0;
            for (int update = 0; update < kUpdates; ++update) {
                std::string error;
                failures += FAILED(Set("Writer" + std::to_string(writer),
                                       "update" + std::to_string(update), error));
            }
            ::_exit(failures);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        // Waiting for every child before the file is read makes sure that all the updates are over
        // when the values are counted.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const com::RegistryTree tree = ReadRegistry();
    // Each writer has its own key and each update its own value name, so nothing is overwritten on
    // purpose and 8 x 100 = 800 values must be there. A key that never arrived gives a null
    // pointer and counts as 0.
    std::size_t kept = 0;
    for (int writer = 0; writer < kWriters; ++writer) {
        const auto* values = tree.ValuesOf(kRoot + "Writer" + std::to_string(writer));
        kept += values != nullptr ? values->size() : 0;
    }
    EXPECT_EQ(kept, std::size_t{kWriters * kUpdates});
    EXPECT_TRUE(Strays(Folder()).empty());
}

TEST_F(RegistryFileOnDisk, ALockFileThatCannotBeOpenedStopsTheUpdate) {
    std::string error;
    ASSERT_EQ(Set("Before", "", error), S_OK) << error;
    const std::string before = tavrel::testing::ReadFileText(RegistryPath());
    // A folder in the lock file's place cannot be opened, even by the superuser.
    const std::string lockPath = RegistryPath() + ".lock";
    // The first update left a lock file at this path, and a folder can be made there only once
    // that is gone.
    fs::remove(lockPath);
    fs::create_directory(lockPath);

    EXPECT_EQ(Set("After", "", error), REGDB_E_WRITEREGDB);
    EXPECT_NE(error.find("cannot open the lock file " + lockPath), std::string::npos) << error;
    // The text is compared as a whole: without the lock not even a rewrite with other contents is
    // allowed.
    EXPECT_EQ(tavrel::testing::ReadFileText(RegistryPath()), before);
}

// The kind of file has to be checked before its contents are read: reading /dev/zero never ends,
// and opening a pipe that has no writer blocks, so a wrong order would show as a test that hangs.
TEST_F(RegistryFileOnDisk, OnlyARegularFileWithinTheLimitIsRead) {
    const std::string path = RegistryPath();
    const struct {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", path); },
         "not a regular file"},
        {"a pipe without a writer", [&] { ASSERT_TRUE(MakeFifo(path)); }, "not a regular file"},
        {"a folder", [&] { fs::create_directory(path); }, "not a regular file"},
        {"a file over the limit",
         [&] {
             // The first line is a good one, so the size alone is the reason to refuse the file.
             // resize_file then extends it with zero bytes to one byte over the limit.
             tavrel::testing::WriteFileText(path, "TAVREL-REGISTRY 1\n");
             fs::resize_file(path, com::kRegistryFileMaxBytes + 1);
         },
         "larger than 16 MiB"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // remove_all, because the case before may have left a folder; for a symbolic link it
        // removes the link and leaves /dev/zero alone.
        fs::remove_all(path);
        entry.make();
        // Taken before the read and the update, so that the comparison at the end of the loop
        // notices a change of the file's type as well as of its permissions.
        const mode_t mode = ModeOf(path);
        com::RegistryTree tree;
        std::string error;
        EXPECT_EQ(com::ReadRegistryFile(tree, error), REGDB_E_READREGDB);
        EXPECT_NE(error.find("cannot read the registry file " + path), std::string::npos) << error;
        EXPECT_NE(error.find(entry.reason), std::string::npos) << error;
        // An update refuses it too and leaves it as it was.
        error.clear();
        // Only failure is asked for here, not a certain code, while the look-up above has to
        // answer REGDB_E_READREGDB.
        EXPECT_TRUE(FAILED(Set("Key", "", error)));
        EXPECT_NE(error, "");
        EXPECT_EQ(ModeOf(path), mode);
    }
    fs::remove_all(path);
}

TEST_F(RegistryFileOnDisk, AWrittenRegistryIsAlwaysTheUsersAlone) {
    // From here on RegistryPath() leads to a place where SetUp has made nothing, so the update has
    // to create the folder itself and the modes checked below are its own choice.
    PrivateRegistry fresh;  // no folder yet
    std::string error;
    ASSERT_EQ(Set("Key", "", error), S_OK) << error;
    EXPECT_EQ(ModeOf(Folder()) & 0777, 0700u);
    EXPECT_EQ(ModeOf(RegistryPath()) & 0777, 0600u);
    EXPECT_EQ(ModeOf(RegistryPath() + ".lock") & 0777, 0600u);

    // The old mode is not carried over: readable by the group, readable by all and read-only for
    // the owner each end as 0600. The key name uses the decimal value, so 0640 writes "Other416",
    // and each round adds a key of its own.
    for (const unsigned before : {0640u, 0644u, 0400u}) {
        fs::permissions(RegistryPath(), static_cast<fs::perms>(before));
        ASSERT_EQ(Set("Other" + std::to_string(before), "", error), S_OK) << error;
        // The mask 07777 takes in the set-user, set-group and sticky bits too, so none of those
        // may appear either.
        EXPECT_EQ(ModeOf(RegistryPath()) & 07777, 0600u) << std::oct << before;
    }
}

TEST_F(RegistryFileOnDisk, ALinkedRegistryIsUpdatedThroughItsLink) {
    // A folder beside the registry's own, as when a user keeps settings in one place and links to
    // them.
    const std::string elsewhere = std::string(std::getenv("XDG_CONFIG_HOME")) + "/dotfiles";
    fs::create_directory(elsewhere);
    const std::string target = elsewhere + "/registry";
    const std::string kept = "TAVREL-REGISTRY 1\n[HKEY_CLASSES_ROOT\\Kept]\n";
    tavrel::testing::WriteFileText(target, kept);
    // Starts out readable by the group, so the 0600 expected after the update shows that the mode
    // is set on the target and not only on files found at the usual path.
    fs::permissions(target, static_cast<fs::perms>(0640));
    fs::create_symlink(target, RegistryPath());

    std::string error;
    ASSERT_EQ(Set("Added", "", error), S_OK) << error;
    // Replacing the file by renaming a new one over RegistryPath() would turn the link into a
    // plain file and leave the target out of date; these checks and the parse of the target rule
    // that out.
    EXPECT_TRUE(S_ISLNK(ModeOf(RegistryPath())));
    EXPECT_EQ(fs::read_symlink(RegistryPath()), target);
    EXPECT_EQ(ModeOf(target) & 0777, 0600u);
    com::RegistryTree tree;
    ASSERT_EQ(tree.Parse(tavrel::testing::ReadFileText(target)), "");
    EXPECT_TRUE(tree.HasKey(kRoot + "Kept"));
    EXPECT_TRUE(tree.HasKey(kRoot + "Added"));
    // Writers through the link and writers of the file itself share the lock beside the file.
    EXPECT_TRUE(fs::exists(target + ".lock"));
    EXPECT_TRUE(Strays(elsewhere).empty());

    // A target that anyone may write is not used: not read, not made the user's.
    tavrel::testing::WriteFileText(target, kept);
    fs::permissions(target, static_cast<fs::perms>(0666));
    EXPECT_EQ(Set("Added", "", error), E_ACCESSDENIED);
    EXPECT_NE(error.find(target + " is not used: it is writable by group or others (mode 0666)"),
              std::string::npos)
        << error;
    // The earlier update tightened 0640 to 0600. A file refused for its mode must keep 0666, for
    // narrowing it would make contents that anyone could have written look like the user's own.
    EXPECT_EQ(ModeOf(target) & 0777, 0666u);
    EXPECT_EQ(tavrel::testing::ReadFileText(target), kept);
}

TEST_F(RegistryFileOnDisk, ALinkToAnythingButARegularFileIsRefused) {
    // When the tests run as the superuser, an update that wrote through the link could replace the
    // machine's real /dev/null. Its mode and device number are noted here and compared at the end.
    struct stat nullBefore {};
    ASSERT_EQ(::stat("/dev/null", &nullBefore), 0);
    const std::string missing = std::string(std::getenv("XDG_CONFIG_HOME")) + "/missing";
    const struct {
        std::string target;
        const char* reason;
    } cases[] = {
        {"/dev/null", "/dev/null, which is not a regular file"},
        {missing, "a symbolic link to a file that does not exist"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.target);
        // Removes the link itself, never what it points to.
        fs::remove(RegistryPath());
        fs::create_symlink(entry.target, RegistryPath());
        std::string error;
        EXPECT_EQ(Set("Key", "", error), REGDB_E_WRITEREGDB);
        EXPECT_NE(error.find(entry.reason), std::string::npos) << error;
        EXPECT_TRUE(S_ISLNK(ModeOf(RegistryPath())));
    }
    struct stat nullAfter {};
    ASSERT_EQ(::stat("/dev/null", &nullAfter), 0);
    EXPECT_EQ(nullAfter.st_mode, nullBefore.st_mode);
    EXPECT_EQ(nullAfter.st_rdev, nullBefore.st_rdev);
    // The lock lies beside a link's target, so a refusal that came too late would leave
    // /dev/null.lock behind.
    EXPECT_FALSE(fs::exists("/dev/null.lock"));
    // A dangling link must not lead to a new file being created at its target.
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(RegistryFileOnDisk, AnUpdateRemovesTheTemporaryFilesOfAKilledWriter) {
    const std::string folder = Folder();
    // The names have the form of a temporary file: "registry.tmp-" and exactly six characters.
    // Below, "short" has five and "toolong" seven, so a clean-up that matched the prefix alone
    // would delete both.
    for (const char* name : {"registry.tmp-a1B2c3", "registry.tmp-ZZZZZZ"}) {
        tavrel::testing::WriteFileText(folder + "/" + name, "TAVREL-REGISTRY 1\n");
    }
    // Files of the user's that only look alike stay.
    for (const char* name : {"registry.backup", "registry.tmp-short", "registry.tmp-toolong"}) {
        tavrel::testing::WriteFileText(folder + "/" + name, "mine");
    }
    std::string error;
    ASSERT_EQ(Set("Key", "", error), S_OK) << error;
    std::vector<std::string> left = Strays(folder);
    // A directory iterator gives names in no fixed order, so they are sorted before the comparison
    // with a list that is itself in sorted order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"registry.backup", "registry.tmp-short",
                                              "registry.tmp-toolong"}));
}

// The system-wide registries ($XDG_CONFIG_DIRS, most important first) lie under the user's:
// a key's values in the user's file win, a more important system folder wins over a later one,
// a missing file counts as empty and a corrupt one is reported by its path.
TEST_F(RegistryFileOnDisk, SystemRegistriesLieUnderTheUsersOwn) {
    const fs::path base = fs::path(Folder()).parent_path() / "system";
    const fs::path first = base / "first";
    const fs::path second = base / "second";
    fs::create_directories(first / "tavrel");
    fs::create_directories(second / "tavrel");
    // Ends right after the root and its backslash, inside an open bracket, so each use goes on
    // with a key name and "]".
    const std::string head = "TAVREL-REGISTRY 1\n[" + kRoot;
    // The files overlap in steps: the second holds all three keys, the first two of them and the
    // user's one. Whichever text a look-up returns therefore names the file that won.
    WriteFileText((second / "tavrel/registry").string(), head + "Shared]\n@=\"second\"\n[" + kRoot +
                                                             "Low]\n@=\"second\"\n[" + kRoot +
                                                             "Mine]\n@=\"second\"\n");
    WriteFileText((first / "tavrel/registry").string(),
                  head + "Shared]\n@=\"first\"\n[" + kRoot + "Mine]\n@=\"first\"\n");
    WriteFileText(RegistryPath(), head + "Mine]\n@=\"user\"\n");
    // Between the two real folders stand a relative entry and a folder that does not exist.
    // Neither may stop the search, or Low, which only the last folder has, would not be found.
    ScopedEnv dirs("XDG_CONFIG_DIRS", first.string() + ":relative:" + (base / "none").string() +
                                          ":" + second.string());

    com::RegistryTree tree;
    std::string error;
    ASSERT_EQ(com::ReadRegistryFile(tree, error), S_OK) << error;
    EXPECT_EQ(tree.GetValue(kRoot + "Mine", ""), "user");
    EXPECT_EQ(tree.GetValue(kRoot + "Shared", ""), "first");
    EXPECT_EQ(tree.GetValue(kRoot + "Low", ""), "second");

    // Registration writes the user's file only.
    ASSERT_EQ(Set("Added", "", error), S_OK) << error;
    // An update must not start from the merged view, or it would copy system keys such as Shared
    // into the user's file, where they would hide later changes to the system files.
    EXPECT_FALSE(ReadRegistry().HasKey(kRoot + "Shared"));
    EXPECT_EQ(ReadFileText((first / "tavrel/registry").string()).find("Added"), std::string::npos);

    // A corrupt one is an error; a look-up changes nothing, and its message does not say so.
    WriteFileText((second / "tavrel/registry").string(), "not a registry\n");
    com::RegistryTree broken;
    EXPECT_EQ(com::ReadRegistryFile(broken, error), REGDB_E_INVALIDVALUE);
    EXPECT_NE(error.find((second / "tavrel/registry").string() + " is corrupt (line 1"),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find("unchanged"), std::string::npos) << error;
    // An update that cannot go on because of the user's corrupt file does say so.
    WriteFileText(RegistryPath(), "not a registry\n");
    EXPECT_EQ(Set("Added", "", error), REGDB_E_INVALIDVALUE);
    EXPECT_NE(error.find("; it was left unchanged"), std::string::npos) << error;
}

// A system-wide file that the user cannot reach is passed over: it blocks none of the user's
// own classes, nor those of the other system files, and it is named for a look-up's message.
TEST_F(RegistryFileOnDisk, ASystemRegistryThatCannotBeReachedIsPassedOverAndNamed) {
    const fs::path base = fs::path(Folder()).parent_path() / "system";
    const fs::path good = base / "good";
    fs::create_directories(good / "tavrel");
    const std::string head = "TAVREL-REGISTRY 1\n[" + kRoot;
    WriteFileText((good / "tavrel/registry").string(), head + "Low]\n@=\"good\"\n");
    WriteFileText(RegistryPath(), head + "Mine]\n@=\"user\"\n");
    const fs::path denied = base / "denied";
    fs::create_directories(denied / "tavrel");
    // The same key as in the good file but with other text, so Low would read "denied" if this
    // file were used after all.
    WriteFileText((denied / "tavrel/registry").string(), head + "Low]\n@=\"denied\"\n");
    fs::permissions(denied / "tavrel/registry", fs::perms::none);
    const fs::path file = base / "a-file";
    // A plain file where a folder is expected: the path goes on below it with "tavrel/registry",
    // which the system answers with "Not a directory".
    WriteFileText(file.string(), "");
    const fs::path loop = base / "loop";
    fs::create_directories(loop);
    // The link's target is relative, so "tavrel" leads back to itself and following it never
    // arrives.
    fs::create_symlink("tavrel", loop / "tavrel");
    const struct {
        fs::path folder;
        const char* reason;
    } cases[] = {{denied, "Permission denied"},
                 {file, "Not a directory"},
                 {loop, "Too many levels of symbolic links"}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.reason);
        // The unreachable folder comes first, so giving up at the first problem would also lose
        // the good one behind it.
        ScopedEnv dirs("XDG_CONFIG_DIRS", entry.folder.string() + ":" + good.string());
        com::RegistryTree tree;
        std::string error;
        std::string passedOver;
        {
            // Mode 0000 does not keep the superuser out, so the read runs under this guard. The
            // inner block ends it right after the read, before the next round works on the files
            // again.
            const FilePermissionsApply asAnyone;
            ASSERT_EQ(com::ReadRegistryFile(tree, error, &passedOver), S_OK) << error;
        }
        EXPECT_EQ(tree.GetValue(kRoot + "Mine", ""), "user");
        EXPECT_EQ(tree.GetValue(kRoot + "Low", ""), "good");
        // Compared in full: the one unreachable file is named with its reason and nothing is said
        // of the good one.
        EXPECT_EQ(passedOver, "cannot read the registry file " + entry.folder.string() +
                                  "/tavrel/registry: " + entry.reason);
    }
}

// Who may write a registry file and its folders, as ssh asks of its keys. Each untrusted case
// is refused by a look-up and by an update, which leaves it as it was.
TEST_F(RegistryFileOnDisk, AUsersRegistryThatOthersCanWriteIsNotUsed) {
    const std::string path = RegistryPath();
    const std::string folder = Folder();
    const std::string config = fs::path(folder).parent_path().string();
    const std::string text = "TAVREL-REGISTRY 1\n[" + kRoot + "Mine]\n";
    const bool superuser = ::geteuid() == 0;
    // Replaces the permission bits outright instead of adding to them, so a case starts from a
    // known mode whatever the umask was.
    const auto mode = [](const std::string& where, unsigned bits) {
        fs::permissions(where, static_cast<fs::perms>(bits));
    };
    // What counts is a write bit for the group (020) or for others (002): 0660 and 0770 have the
    // first, 0602 and 0757 the second, while 0600 and 0700 have neither. The folder cases leave
    // the file itself in order, so only the check of the folders can refuse them.
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
        std::string says;
        bool needsSuperuser;
    } cases[] = {
        {"a file its group may write", [&] { mode(path, 0660); }, [&] { mode(path, 0600); },
         path + " is not used: it is writable by group or others (mode 0660)", false},
        {"a file anyone may write", [&] { mode(path, 0602); }, [&] { mode(path, 0600); },
         path + " is not used: it is writable by group or others (mode 0602)", false},
        {"a folder its group may write", [&] { mode(folder, 0770); }, [&] { mode(folder, 0700); },
         "its folder " + folder + " is writable by group or others (mode 0770)", false},
        {"a folder above anyone may write", [&] { mode(config, 0757); },
         [&] { mode(config, 0700); },
         "its folder " + config + " is writable by group or others (mode 0757)", false},
        {"a file of another user's", [&] { ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0); },
         [&] { ASSERT_EQ(::chown(path.c_str(), 0, 0), 0); },
         path + " is not used: it belongs to user 65534", true},
        {"a folder of another user's", [&] { ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0); },
         [&] { ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0); },
         "its folder " + folder + " belongs to user 65534", true},
    };
    WriteFileText(path, text);
    mode(path, 0600);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        if (entry.needsSuperuser && !superuser) {
            // Skipping the case before make() runs also skips its undo(), so the file stays as it
            // was for the next one.
            continue;  // only the superuser can give a file away
        }
        entry.make();
        com::RegistryTree tree;
        std::string error;
        EXPECT_EQ(com::ReadRegistryFile(tree, error), E_ACCESSDENIED);
        EXPECT_NE(error.find(entry.says), std::string::npos) << error;
        // The update has to refuse for the same reason as the look-up, and its message adds that
        // the file was left alone.
        EXPECT_EQ(Set("Added", "", error), E_ACCESSDENIED);
        EXPECT_NE(error.find(entry.says), std::string::npos) << error;
        EXPECT_NE(error.find("left unchanged"), std::string::npos) << error;
        // Comes before the last two checks, because they compare with the state that undo()
        // restores, and the next case builds on that same state.
        entry.undo();
        EXPECT_EQ(ReadFileText(path), text);
        EXPECT_EQ(ModeOf(path) & 07777, 0600u);
    }

    // Others may read it; and a folder on the way that anyone may write is fine when it has the
    // sticky bit (as /tmp), since nobody but its owner can then replace what is in it.
    mode(path, 0644);
    const std::string shared = config + "/shared";
    fs::create_directories(shared + "/home");
    // The same write bits for group and others that make a folder unusable above, here with the
    // sticky bit (01000) added, which alone turns the answer round.
    mode(shared, 01777);
    // Moves the user's registry below the shared folder, so that folder now lies on the way to the
    // file and is checked with it.
    ScopedEnv home("XDG_CONFIG_HOME", shared + "/home");
    std::string error;
    ASSERT_EQ(Set("Added", "", error), S_OK) << error;
    com::RegistryTree tree;
    EXPECT_EQ(com::ReadRegistryFile(tree, error), S_OK) << error;
    EXPECT_TRUE(tree.HasKey(kRoot + "Added"));
}

// A system-wide file must belong to the superuser (or to the user reading it) and others than
// its owner and group must not write it, nor its folders; one that fails is passed over.
TEST_F(RegistryFileOnDisk, ASystemRegistryThatOthersCanWriteIsPassedOver) {
    const fs::path base = fs::path(Folder()).parent_path() / "system";
    const fs::path layer = base / "layer";
    const std::string file = (layer / "tavrel/registry").string();
    fs::create_directories(layer / "tavrel");
    WriteFileText(file, "TAVREL-REGISTRY 1\n[" + kRoot + "Shared]\n");
    ScopedEnv dirs("XDG_CONFIG_DIRS", layer.string());
    const std::string folder = (layer / "tavrel").string();
    const bool superuser = ::geteuid() == 0;
    // Looser than for a user's own file: 0664 in a folder of 0775 is used, although the group may
    // write both, whereas 0660 is refused for the user's. Only the write bit for others (002)
    // rules a file or folder out here, as in 0646 and 0757.
    const struct {
        const char* what;
        unsigned fileMode;
        unsigned folderMode;
        uid_t owner;
        std::string passedOver;  // empty: used
    } cases[] = {
        {"its group may write it", 0664, 0775, 0, ""},
        {"anyone may write it", 0646, 0755, 0,
         "the registry file " + file + " is not used: it is writable by others (mode 0646)"},
        {"anyone may write its folder", 0644, 0757, 0,
         "the registry file " + file + " is not used: its folder " + folder +
             " is writable by others (mode 0757)"},
        {"another user's", 0644, 0755, 65534,
         "the registry file " + file + " is not used: it belongs to user 65534"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // Giving the file to another user needs the superuser; the other cases run for anyone.
        if (entry.owner != 0 && !superuser) {
            continue;
        }
        fs::permissions(file, static_cast<fs::perms>(entry.fileMode));
        fs::permissions(folder, static_cast<fs::perms>(entry.folderMode));
        ASSERT_EQ(::chown(file.c_str(), superuser ? entry.owner : ::geteuid(), 0), 0);
        com::RegistryTree tree;
        std::string error;
        std::string passedOver;
        // Passing a file over is not an error: the look-up still succeeds, and only the key that
        // is absent and the text in passedOver tell of it.
        ASSERT_EQ(com::ReadRegistryFile(tree, error, &passedOver), S_OK) << error;
        EXPECT_EQ(tree.HasKey(kRoot + "Shared"), entry.passedOver.empty());
        // Only the start is compared, so the message may go on after the reason. For a case that
        // expects nothing this compares two empty strings and proves nothing, which is why the
        // next line checks emptiness by itself.
        EXPECT_EQ(passedOver.substr(0, entry.passedOver.size()), entry.passedOver);
        EXPECT_EQ(passedOver.empty(), entry.passedOver.empty()) << passedOver;
    }
}

TEST(SystemRegistryPaths, ComeFromTheConfigFoldersElseEtcXdg) {
    // Unset and empty both mean the default folder. Entries that are relative or empty are
    // dropped, so "relative::/c" leaves only /c; the order of the others is kept, since it decides
    // which file wins.
    const std::vector<std::pair<std::optional<std::string>, std::vector<std::string>>> cases = {
        {std::nullopt, {"/etc/xdg/tavrel/registry"}},
        {"", {"/etc/xdg/tavrel/registry"}},
        {"/a:/b", {"/a/tavrel/registry", "/b/tavrel/registry"}},
        {"relative::/c:", {"/c/tavrel/registry"}},
    };
    for (const auto& [value, expected] : cases) {
        ScopedEnv dirs("XDG_CONFIG_DIRS", value);
        EXPECT_EQ(com::SystemRegistryFilePaths(), expected) << value.value_or("(unset)");
    }
}

}  // namespace
}  // namespace tavrel::testing
