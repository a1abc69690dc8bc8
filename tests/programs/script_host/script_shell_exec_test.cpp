// WScript.Shell's Run and Exec: command lines split as Windows splits them, no shell unless the
// command names one, and Exec's child running while the script reads and writes its streams.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "script_command_line.h"
#include "script_run.h"
#include "temp_dir.h"

namespace tavrel::script {
namespace {

TEST(ScriptCommandLine, SplitsAsWindowsPrograms) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"prog", {"prog"}},
        {"  prog   a  b ", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x\\\" a", {"C:\\Program Files\\x\\", "a"}},
        {"p \"a b\" c\"d e\"f", {"p", "a b", "cd ef"}},
        {"p \"\"", {"p", ""}},
        {"p a\\b \\\\", {"p", "a\\b", "\\\\"}},
        {"p \\\"a \\\\\"b c\" \\\\\\\"d", {"p", "\"a", "\\b c", "\\\"d"}},
        {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
        {"p \"open", {"p", "open"}},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(SplitCommandLine(entry.line), entry.words) << entry.line;
    }
}

TEST(ScriptShellExec, RunsWithoutAShellUnlessTheCommandNamesOne) {
    const tavrel::testing::TempDir folder;
    const std::string base = folder.path().string();
    const Outcome run = RunScript(
        "Set sh = CreateObject(\"WScript.Shell\")\n"
        // No shell: '>' and '$HOME' are arguments.
        "Set ex = sh.Exec(\"echo a > $HOME \"\"two  words\"\"\")\n"
        "WScript.Echo ex.StdOut.ReadLine\n"
        "WScript.Echo sh.Run(\"sh -c \"\"echo x > '" +
        base + "/made'; exit 7\"\"\", 0, True)\n" + "Set ex = sh.Exec(\"cat " + base +
        "/made\")\nWScript.Echo ex.StdOut.ReadAll\n"
        "WScript.Echo sh.Run(\"true\")\n"
        "On Error Resume Next\n"
        "sh.Exec \"no-such-program-here\"\nWScript.Echo Err.Number, Err.Description\n"
        "Err.Clear\nsh.Run \"no-such-program-here\", 0, True\nWScript.Echo Err.Number\n"
        "Err.Clear\nsh.Exec \"  \"\nWScript.Echo Err.Number\n"
        "Err.Clear\nsh.Run \"" +
        base + "\"\nWScript.Echo Err.Number\n");
    EXPECT_EQ(run.out,
              "a > $HOME two  words\n7\nx\n\n0\n"
              "-2147024894 The system cannot find the file specified.\n-2147024894\n5\n70\n")
        << run.err;
}

// The child blocks on its input until the script writes, so the script sees it running.
TEST(ScriptShellExec, TheScriptTalksToTheChildWhileItRuns) {
    const Outcome run = RunScript(
        "Set sh = CreateObject(\"WScript.Shell\")\n"
        "Set ex = sh.Exec(\"sh -c \"\"echo ready; read x; echo got $x; echo warn >&2; "
        "read y; exit 5\"\"\")\n"
        "WScript.Echo ex.StdOut.ReadLine, ex.Status, ex.ExitCode, ex.ProcessID > 0\n"
        "Set input = ex.StdIn\n"
        "input.WriteLine \"this\"\n"
        "WScript.Echo ex.StdOut.ReadLine, ex.Status, ex.StdErr.ReadLine\n"
        "input.Close\n"
        "Do While ex.Status = 0 : WScript.Sleep 10 : Loop\n"
        "WScript.Echo ex.Status, ex.ExitCode, ex.StdOut.AtEndOfStream, ex.StdOut Is ex.StdOut\n"
        "On Error Resume Next\n"
        "ex.StdIn.Write \"closed\"\nWScript.Echo Err.Number\n"
        "Err.Clear\nex.StdOut.Write \"x\"\nWScript.Echo Err.Number\n"
        "Err.Clear\nx = ex.StdOut.ReadLine\nWScript.Echo Err.Number\n");
    EXPECT_EQ(run.out, "ready 0 0 -1\ngot this 0 warn\n1 5 -1 -1\n5\n54\n62\n") << run.err;
}

TEST(ScriptShellExec, LoopsEndWhatEverTheChildWritesFirst) {
    const Outcome run = RunScript(
        "Set sh = CreateObject(\"WScript.Shell\")\n"
        // Polling Status alone, never reading: more than a pipe holds.
        "Set ex = sh.Exec(\"head -c 3000000 /dev/zero\")\n"
        "Do While ex.Status = 0 : WScript.Sleep 1 : Loop\n"
        "WScript.Echo Len(ex.StdOut.ReadAll)\n"
        // Reading the output while the child is still filling its error output.
        "Set ex = sh.Exec(\"sh -c \"\"head -c 3000000 /dev/zero >&2; echo done\"\"\")\n"
        "n = 0\nDo Until ex.StdOut.AtEndOfStream\n  WScript.Echo ex.StdOut.ReadLine\nLoop\n"
        "WScript.Echo Len(ex.StdErr.ReadAll), ex.StdErr.AtEndOfStream\n"
        // A writer that never stops, read a little and then ended.
        "Set ex = sh.Exec(\"yes\")\n"
        "WScript.Echo ex.StdOut.Read(4)\n"
        "ex.Terminate\n"
        "WScript.Echo ex.Status, ex.ExitCode\n");
    EXPECT_EQ(run.out, "3000000\ndone\n3000000 -1\ny\ny\n\n1 143\n") << run.err;
}

bool Gone(pid_t pid) {
    return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

// Left running as on Windows, the child loses the script's ends of its pipes and is reaped once
// it has ended: no zombie of the host's stays behind.
TEST(ScriptShellExec, AChildOutlivingTheScriptIsReapedOnceItEnds) {
    const Outcome run = RunScript(
        "Set sh = CreateObject(\"WScript.Shell\")\n"
        "Set ex = sh.Exec(\"cat\")\n"
        "WScript.Echo ex.ProcessID\n"
        "Set quick = sh.Exec(\"sh -c \"\"read x\"\"\")\n"
        "WScript.Echo quick.ProcessID\n"
        "sh.Run \"sh -c \"\"exit 0\"\"\"\n");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::size_t newline = run.out.find('\n');
    const std::vector<pid_t> children = {std::stoi(run.out.substr(0, newline)),
                                         std::stoi(run.out.substr(newline + 1))};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (const pid_t child : children) {
        while (!Gone(child) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(Gone(child)) << child;
    }
}

}  // namespace
}  // namespace tavrel::script
