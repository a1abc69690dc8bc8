// The real script host on the shared automation scripts, with the real module registered in a
// registry of the test's own; and its reports of errors from real objects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_bytes.h"
#include "server_module.h"

extern char** environ;

namespace tavrel::testing {
namespace {

struct HostRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the script host with these arguments; output goes through files in the private
// registry's folder.
HostRun RunHostWith(std::vector<std::string> arguments) {
    const std::string folder = std::getenv("XDG_CONFIG_HOME");
    const std::string outPath = folder + "/out.txt";
    const std::string errPath = folder + "/err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::string host = TAVREL_SCRIPT_HOST;
    std::vector<char*> argv = {host.data()};
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    HostRun run;
    if (posix_spawn(&child, host.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = tavrel::testing::ReadFileText(outPath);
    run.err = tavrel::testing::ReadFileText(errPath);
    return run;
}

HostRun RunHost(const std::string& script) {
    return RunHostWith({"//nologo", script});
}

std::string SharedScript(const std::string& name) {
    return std::string(TAVREL_SHARED_SCRIPTS) + "/" + name;
}

class ScriptHost : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        module = ServerModule::Load(BuiltModulePath(), error);
        ASSERT_NE(module, nullptr) << error;
        ASSERT_EQ(module->RegisterServer(), S_OK);
    }

    std::string WriteScript(const std::string& text) {
        const std::string path = std::string(std::getenv("XDG_CONFIG_HOME")) + "/test.vbs";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    PrivateRegistry registry;
    std::unique_ptr<ServerModule> module;
};

TEST_F(ScriptHost, RunsTheRecordCommandsScript) {
    const HostRun run = RunHost(SharedScript("record_commands.vbs"));
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "ignored calls accepted\nrecorded and played tone\nnumber keys accepted\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ScriptHost, RunsTheLateBindingErrorsScript) {
    const HostRun run = RunHost(SharedScript("late_binding_errors.vbs"));
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.out,
              "unknown member: 438\nmissing argument: 450\nextra argument: 450\n"
              "unregistered class: 429\n");
}

// cscript's line, with the script's full path; below it the HRESULT that the object gave.
TEST_F(ScriptHost, ReportsAnObjectsErrorAsCscriptDoesWithTheHresultBelow) {
    const std::string script = WriteScript(
        "Set rec = CreateObject(\"Tavrel.Record\")\nrec.StopRecord\nrec.Frobnicate 1\n");
    const HostRun run = RunHost(script);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, script +
                           "(3, 1) Microsoft VBScript runtime error: Object doesn't support this "
                           "property or method: 'rec.Frobnicate'\n"
                           "    HRESULT 0x80020006 DISP_E_UNKNOWNNAME: Unknown name.\n");

    const HostRun count =
        RunHost(WriteScript("Set rec = CreateObject(\"Tavrel.Record\")\nrec.PausePlay 1, 2\n"));
    EXPECT_NE(count.err.find("(2, 1) Microsoft VBScript runtime error: Wrong number of arguments "
                             "or invalid property assignment"),
              std::string::npos)
        << count.err;
    EXPECT_NE(count.err.find("DISP_E_BADPARAMCOUNT"), std::string::npos) << count.err;
}

// A script named by a relative path is reported by its full path, as cscript names it, also
// after the script changed the current folder; Err.Source is the engine's.
TEST_F(ScriptHost, NamesTheScriptByItsFullPath) {
    const std::string folder = std::getenv("XDG_CONFIG_HOME");
    WriteScript(
        "On Error Resume Next\nx = 1 / 0\nWScript.Echo Err.Source\nOn Error GoTo 0\n"
        "CreateObject(\"WScript.Shell\").CurrentDirectory = \"/\"\nx = 1 / 0\n");
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
    const HostRun run = RunHost("./test.vbs");
    std::filesystem::current_path(here);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "Microsoft VBScript runtime error\n");
    EXPECT_EQ(run.err,
              folder + "/test.vbs(6, 1) Microsoft VBScript runtime error: Division by zero\n");
}

TEST_F(ScriptHost, ExplainsWhyAnObjectCannotBeCreated) {
    ASSERT_EQ(module->UnregisterServer(), S_OK);
    const HostRun run = RunHost(WriteScript("Set rec = CreateObject(\"Tavrel.Record\")\n"));
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(
        run.err.find("(1, 1) Microsoft VBScript runtime error: ActiveX component can't "
                     "create object: 'Tavrel.Record'\n    HRESULT 0x800401F3 CO_E_CLASSSTRING"),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("(no class is registered under the ProgID Tavrel.Record"),
              std::string::npos)
        << run.err;
}

TEST_F(ScriptHost, SyntaxErrorsStopTheScriptBeforeItRuns) {
    const HostRun run = RunHost(WriteScript("WScript.Echo \"first\"\nWScript.Echo (1, 2)\n"));
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(
        run.err.find(
            "test.vbs(2, 16) Microsoft VBScript compilation error: Cannot use parentheses when "
            "calling a Sub"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(RunHost("/no/such/script.vbs").code, 1);
}

// A folder, a missing file and a wrong switch are errors before anything runs; //B hides the
// report but not the exit code; //T ends a script that runs too long.
TEST_F(ScriptHost, SwitchesAndScriptsThatCannotRun) {
    const std::string folder = std::getenv("XDG_CONFIG_HOME");
    const HostRun directory = RunHost(folder);
    EXPECT_EQ(directory.code, 1);
    EXPECT_NE(directory.err.find("is a folder, not a script"), std::string::npos) << directory.err;

    const std::string failing = WriteScript("WScript.Echo \"before\"\nx = 1 / 0\n");
    const HostRun batch = RunHostWith({"//B", failing});
    EXPECT_EQ(batch.code, 1);
    EXPECT_EQ(batch.out, "before\n");
    EXPECT_EQ(batch.err, "");

    const HostRun engine = RunHostWith({"//E:jscript", failing});
    EXPECT_EQ(engine.code, 2);
    EXPECT_NE(engine.err.find("runs VBScript only"), std::string::npos) << engine.err;
    EXPECT_EQ(RunHostWith({"//Frob", failing}).code, 2);

    const HostRun timed = RunHostWith({"//T:1", WriteScript("Do\nLoop\n")});
    EXPECT_EQ(timed.code, 1);
    EXPECT_NE(timed.err.find("longer than its 1 seconds"), std::string::npos) << timed.err;

    const HostRun arguments = RunHostWith(
        {"//nologo",
         WriteScript("WScript.Echo WScript.Arguments.Count, "
                     "WScript.Arguments.Named(\"out\"), WScript.Arguments.Unnamed(0)\n"),
         "take", "/out:a.mp3"});
    EXPECT_EQ(arguments.out, "2 a.mp3 take\n") << arguments.err;
}

TEST_F(ScriptHost, WithoutAScriptItNamesItsSwitches) {
    const HostRun run = RunHost("//B");  // after //nologo: only switches, no script
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "usage: tavrel-script [//nologo] [//B] [//T:seconds] [//E:vbscript] [//U] SCRIPT.vbs "
              "[ARGUMENTS...]\n");
}

TEST_F(ScriptHost, LongChainsAndDeepNestingNeverCrashTheHost) {
    const auto repeat = [](const std::string& text, int count) {
        std::string repeated;
        for (int i = 0; i < count; ++i) {
            repeated += text;
        }
        return repeated;
    };
    const struct {
        std::string script;
        int code;
        std::string out;  // standard output, or a part of standard error when code is 1
    } cases[] = {
        {"x = 1" + repeat(" + 1", 9999) + "\nWScript.Echo x\n", 0, "10000\n"},
        {"x = \"\"" + repeat(" & \"a\"", 10000) + "\nWScript.Echo Len(x)\n", 0, "10000\n"},
        {"Set rec = CreateObject(\"Tavrel.Record\")\nrec" + repeat(".b", 20000) + "\n", 1,
         "test.vbs(2, 1) Microsoft VBScript runtime error: Object doesn't support this property or "
         "method: "
         "'rec.b'"},
        {"If False Then\n  x = 1" + repeat(" + 1", 99999) + "\nEnd If\nWScript.Echo \"done\"\n", 0,
         "done\n"},
        {"x = " + repeat("(", 5000) + "1" + repeat(")", 5000) + "\n", 1,
         "test.vbs(1, 105) Microsoft VBScript compilation error: Out of stack space"},
    };
    for (const auto& entry : cases) {
        const HostRun run = RunHost(WriteScript(entry.script));
        EXPECT_EQ(run.code, entry.code) << entry.script.substr(0, 60) << run.err.substr(0, 300);
        if (entry.code == 0) {
            EXPECT_EQ(run.out, entry.out) << run.err.substr(0, 300);
        } else {
            EXPECT_NE(run.err.find(entry.out), std::string::npos) << run.err.substr(0, 300);
        }
    }
}

}  // namespace
}  // namespace tavrel::testing
