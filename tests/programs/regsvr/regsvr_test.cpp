// tavrel-regsvr as a user runs it: success is said and exit code 0 only when the module's entry
// point succeeded; a registry that cannot be updated is reported with exit code 1.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "file_bytes.h"
#include "file_size_limit.h"
#include "server_module.h"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int code = -1;
    std::string output;  // stdout and stderr
};

std::string RegistryPath() {
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/tavrel/registry";
}

// Runs the tool on the built module; with `maxFileBytes` set, no file it writes may grow past
// that, as on a full disk (its output goes to a pipe, which the limit does not touch).
ToolRun RunTool(const std::vector<std::string>& options, rlim_t maxFileBytes = RLIM_INFINITY) {
    std::vector<std::string> words = {TAVREL_REGSVR};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(TAVREL_MODULE_PATH);
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int output[2];
    ToolRun run;
    if (::pipe(output) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], 1);
        ::dup2(output[1], 2);
        ::close(output[0]);
        ::close(output[1]);
        // Kept by the program the child runs: a write past the limit fails instead.
        std::optional<ScopedFileSizeLimit> limit;
        if (maxFileBytes != RLIM_INFINITY) {
            limit.emplace(maxFileBytes);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(output[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child) {
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return run;
}

TEST(RegsvrTool, RegistersAndUnregistersTheModule) {
    PrivateRegistry registry;
    // Unregistering twice: what is already gone is no failure.
    for (const auto& options : {std::vector<std::string>{}, {"-u"}, {"-u"}}) {
        const ToolRun run = RunTool(options);
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_NE(run.output.find("succeeded"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("tavrel:"), std::string::npos) << run.output;
    }
    EXPECT_EQ(tavrel::testing::ReadFileText(RegistryPath()).find("Tavrel.Record"),
              std::string::npos);
}

TEST(RegsvrTool, UnregisteringARegistryThatCannotBeUpdatedFails) {
    const struct {
        const char* what;
        std::function<void()> block;
        rlim_t maxFileBytes;
        const char* error;
    } cases[] = {
        {"a corrupt file",
         [] {
             tavrel::testing::WriteFileText(
                 RegistryPath(), tavrel::testing::ReadFileText(RegistryPath()) + "garbage\n");
         },
         RLIM_INFINITY, "is corrupt"},
        {"a lock file that cannot be opened",
         [] {
             fs::remove(RegistryPath() + ".lock");
             fs::create_directory(RegistryPath() + ".lock");
         },
         RLIM_INFINITY, "cannot open the lock file"},
        {"a full disk", [] {}, 0, "File too large"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        PrivateRegistry registry;
        ASSERT_EQ(RunTool({}).code, 0);
        entry.block();
        const std::string before = tavrel::testing::ReadFileText(RegistryPath());
        const ToolRun run = RunTool({"-u"}, entry.maxFileBytes);
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_EQ(run.output.find("succeeded"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(entry.error), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(RegistryPath()), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("DllUnregisterServer in " TAVREL_MODULE_PATH " failed"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(tavrel::testing::ReadFileText(RegistryPath()), before);
    }
}

}  // namespace
}  // namespace tavrel::testing
