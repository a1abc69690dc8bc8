// MsgBox and InputBox in the real host: asked on a terminal of the host's own when no display
// opens, and answered as Enter would, without waiting, when there is neither.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace tavrel::testing {
namespace {

constexpr const char* kScript =
    "WScript.Echo \"a\" & MsgBox(\"Save?\", vbYesNoCancel + vbDefaultButton2, \"Rec\")\n"
    "WScript.Echo \"b\" & MsgBox(\"Go?\", vbOKCancel)\n"
    "WScript.Echo \"c\" & MsgBox(\"Again?\", vbAbortRetryIgnore)\n"
    "WScript.Echo \"d\" & InputBox(\"Name\", \"Rec\", \"take1\")\n"
    "WScript.Echo \"e\" & InputBox(\"Name\")\n"
    "WScript.Echo \"f\" & MsgBox(\"Sure?\", vbYesNo + vbDefaultButton2)\n"
    "WScript.Echo \"g[\" & InputBox(\"Name\", , \"x\") & \"]\"\n"
    "Set sh = CreateObject(\"WScript.Shell\")\n"
    "WScript.Echo \"h\" & sh.Popup(\"Wait?\", 1, \"Rec\", vbRetryCancel)\n"
    "WScript.Echo \"i\" & sh.Popup(\"Keep?\", 60, \"Rec\", vbYesNo + vbQuestion)\n"
    "WScript.Echo \"j\" & sh.Popup(\"Done\") & TypeName(sh.Popup(\"Done\"))\n";

std::string WriteScript() {
    const char* folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/dialogs-" +
                             std::to_string(getpid()) + ".vbs";
    std::ofstream(path, std::ios::binary) << kScript;
    return path;
}

int Exited(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Counts the prompts on the screen: a MsgBox's ends with ")? ", an InputBox's with ")> ".
std::size_t Prompts(const std::string& screen) {
    std::size_t count = 0;
    for (const char* end : {")? ", ")> "}) {
        for (std::size_t at = screen.find(end); at != std::string::npos;
             at = screen.find(end, at + 1)) {
            ++count;
        }
    }
    return count;
}

TEST(ScriptDialogsHost, AsksOnTheTerminalWhenNoDisplayOpens) {
    const std::string script = WriteScript();
    // Each answer as its prompt appears; "\x04" (Ctrl-D) closes the box, "" leaves the prompt
    // unanswered.
    const std::vector<std::string> answers = {"\n",   "c\n",  "maybe\n", "retry\n", "\n", "mine\n",
                                              "\x04", "\x04", "",        "n\n",     "\n", "\n"};
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        // A display nobody serves: zenity cannot open it, so the terminal asks.
        setenv("DISPLAY", ":65000", 1);
        unsetenv("WAYLAND_DISPLAY");
        execl(TAVREL_SCRIPT_HOST, TAVREL_SCRIPT_HOST, "//nologo", script.c_str(), nullptr);
        _exit(127);
    }
    ASSERT_GT(child, 0);
    std::string screen;
    std::size_t answered = 0;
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
        screen.append(buffer, static_cast<std::size_t>(count));
        if (answered < answers.size() && Prompts(screen) > answered) {
            const std::string& answer = answers[answered++];
            ASSERT_EQ(answer.empty() ? 0 : write(master, answer.data(), answer.size()),
                      static_cast<ssize_t>(answer.size()));
        }
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    close(master);
    std::remove(script.c_str());
    EXPECT_EQ(Exited(status), 0) << screen;
    EXPECT_EQ(answered, answers.size()) << screen;
    EXPECT_NE(screen.find("Rec: Save?\r\n[Y]es / [N]o / [C]ancel (Enter: No)? "), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("Type one of the buttons"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Rec: Name\r\n[take1] (Enter keeps it, Ctrl-D cancels)> "),
              std::string::npos)
        << screen;
    EXPECT_NE(
        screen.find("Rec: Wait?\r\n[R]etry / [C]ancel (Enter: Retry)? \r\n(no answer within 1 "
                    "s)"),
        std::string::npos)
        << screen;
    EXPECT_NE(screen.find("Windows Script Host: Done\r\n[O]K (Enter: OK)? "), std::string::npos)
        << screen;
    // The answers Windows gives: No, Cancel, Retry; the proposed text, the typed one; the
    // default of a box without Cancel, "" for a cancelled InputBox; -1 for a Popup whose time
    // passed.
    for (const char* line : {"a7\r\n", "b2\r\n", "c4\r\n", "dtake1\r\n", "emine\r\n", "f7\r\n",
                             "g[]\r\n", "h-1\r\n", "i7\r\n", "j1Long\r\n"}) {
        EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    }
}

TEST(ScriptDialogsHost, WithoutTerminalOrDisplayAnswersAtOnceAndSaysSo) {
    const std::string script = WriteScript();
    const std::string errPath = script + ".err";
    const std::string outPath = script + ".out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own has no controlling terminal: /dev/tty cannot open.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY=")) {
            environment.push_back(text);
        }
    }
    std::vector<char*> envp;
    for (std::string& text : environment) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::string host = TAVREL_SCRIPT_HOST;
    std::string nologo = "//nologo";
    std::string path = script;
    char* argv[] = {host.data(), nologo.data(), path.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, host.c_str(), &actions, &attributes, argv, envp.data()), 0);
    int status = 0;
    waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    const auto read = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string out = read(outPath);
    const std::string err = read(errPath);
    for (const std::string& file : {script, outPath, errPath}) {
        std::remove(file.c_str());
    }
    EXPECT_EQ(Exited(status), 0) << err;
    EXPECT_EQ(out, "a7\nb1\nc3\ndtake1\ne\nf7\ng[x]\nh4\ni6\nj1Long\n");
    EXPECT_NE(err.find("Popup (no terminal or display, answered Retry): Rec: Wait?\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("MsgBox (no terminal or display, answered No): Rec: Save?\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("InputBox (no terminal or display, answered \"take1\"): Rec: Name\n"),
              std::string::npos)
        << err;
}

}  // namespace
}  // namespace tavrel::testing
