// The whole Linux stack driven by a script: the script host finds the module through the
// registry file, the component records the private sound server's tone, plays it back and saves
// it as MP3 through the terminal Save dialog, which this test answers on a pseudo-terminal. The
// file must decode to the tone. The README's example must be heard on the server's sink.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mp3_inspection.h"
#include "server_module.h"
#include "tone_measure.h"

namespace tavrel::testing {
namespace {

constexpr double kToneHz = 440.0;  // the sound server's tone input

struct Conversation {
    int code = -1;
    std::string screen;
};

// Runs the host on a terminal of its own; Enter accepts the name the Save dialog proposes.
Conversation RunOnTerminal(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::vector<std::string> owned = arguments;
    for (std::string& argument : owned) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    Conversation conversation;
    if (child < 0) {
        return conversation;
    }
    bool answered = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 200) <= 0) {
            continue;
        }
        char buffer[512];
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count <= 0) {
            break;  // the terminal closed with the host
        }
        conversation.screen.append(buffer, static_cast<std::size_t>(count));
        if (!answered && conversation.screen.find("File name [") != std::string::npos) {
            answered = write(master, "\n", 1) == 1;
        }
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    close(master);
    conversation.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return conversation;
}

TEST(ScriptSound, TheDemoScriptRecordsPlaysAndSavesTheServersTone) {
    PrivateRegistry registry;
    std::string error;
    auto module = ServerModule::Load(BuiltModulePath(), error);
    ASSERT_NE(module, nullptr) << error;
    ASSERT_EQ(module->RegisterServer(), S_OK);
    setenv("PULSE_SOURCE", "tonemic", 1);

    const std::string folder = std::getenv("XDG_CONFIG_HOME");
    const std::string mp3 = folder + "/tone.mp3";
    const Conversation run =
        RunOnTerminal({TAVREL_SCRIPT_HOST, "//nologo", TAVREL_DEMO_SCRIPT, "1", mp3});
    unsetenv("PULSE_SOURCE");
    EXPECT_EQ(run.code, 0) << run.screen;
    EXPECT_NE(run.screen.find("done"), std::string::npos) << run.screen;

    const auto samples = DecodeWithMpg123(mp3, folder + "/tone.raw");
    ASSERT_TRUE(samples.has_value()) << run.screen;
    ASSERT_GT(samples->size(), 16000u) << "about a second of sound";
    // Past the stream's first moments, the tone.
    const std::span<const std::int16_t> steady(samples->data() + 8000, samples->size() - 8000);
    // By measures that gaps of a loaded machine do not move.
    EXPECT_NEAR(PeakFrequency(steady, 32000.0), kToneHz, kToneHz * 0.05);
    EXPECT_GT(SteadyRms(steady, 32000.0), 3000.0);
}

// For a command line of /bin/sh.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The README's example, unchanged: two seconds of the tone recorded, then played back and heard
// on the sink's monitor as one stretch of about two seconds (listen_test.sh), and its line.
TEST(ScriptSound, TheReadmeExampleRecordsAndPlaysBackWhatItHeard) {
    PrivateRegistry registry;
    std::string error;
    auto module = ServerModule::Load(BuiltModulePath(), error);
    ASSERT_NE(module, nullptr) << error;
    ASSERT_EQ(module->RegisterServer(), S_OK);

    const std::string command = "PULSE_SOURCE=tonemic " + Quoted(TAVREL_LISTEN_TEST) + " 2.0 " +
                                Quoted(TAVREL_SCRIPT_HOST) + " //nologo " +
                                Quoted(TAVREL_README_EXAMPLE) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, count);
    }
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("recorded and played back \"greeting\"\nheard: "), std::string::npos)
        << output;
}

}  // namespace
}  // namespace tavrel::testing
