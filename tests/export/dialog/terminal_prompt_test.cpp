// The terminal dialog, answered through a real pseudo-terminal that is the controlling terminal
// of a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "save_dialog.h"
#include "temp_folder.h"
#include "x_server.h"

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;

// Generous: the other side is a process on a loaded machine, never a clock to race.
constexpr auto kPatience = 30s;

struct DialogResult {
    bool answered = false;  // the child reported a result in time
    bool chosen = false;
    std::string path;
};

// Closes a descriptor once.
class Fd final {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_;
};

bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd poller{fd, POLLIN, 0};
        const int ready = ::poll(&poller, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

// A child process that runs `body` and reports the dialog's result over a pipe.
class DialogChild final {
  public:
    using Body = std::function<bool(FileNameBuffer&)>;

    // With a terminal, the child runs on a new pseudo-terminal as its controlling terminal
    // (forkpty: setsid and TIOCSCTTY); without one, in a new session that has none.
    DialogChild(bool withTerminal, const Body& body) {
        std::array<int, 2> fds{};
        if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
            return;
        }
        result_.Reset(fds[0]);
        int master = -1;
        pid_ = withTerminal ? ::forkpty(&master, nullptr, nullptr, nullptr) : ::fork();
        if (pid_ == 0) {
            if (!withTerminal) {
                ::setsid();
            }
            FileNameBuffer buffer{};
            const bool chosen = body(buffer);
            std::string report = (chosen ? "1" : "0") + std::string(buffer.data());
            [[maybe_unused]] const ssize_t written = ::write(fds[1], report.data(), report.size());
            ::_exit(0);
        }
        ::close(fds[1]);
        master_.Reset(master);
    }
    ~DialogChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    DialogChild(const DialogChild&) = delete;
    DialogChild& operator=(const DialogChild&) = delete;

    bool Started() const { return pid_ > 0; }

    // Reads the terminal until `text` appears after what earlier calls matched.
    bool Expect(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            const std::size_t found = transcript_.find(text, matched_);
            if (found != std::string::npos) {
                matched_ = found + text.size();
                return true;
            }
            if (!WaitReadable(master_.Get(), deadline)) {
                return false;
            }
            std::array<char, 1024> chunk{};
            const ssize_t count = ::read(master_.Get(), chunk.data(), chunk.size());
            if (count <= 0) {
                return false;  // EIO: the child closed the terminal
            }
            transcript_.append(chunk.data(), static_cast<std::size_t>(count));
        }
    }

    void Send(const std::string& keys) {
        [[maybe_unused]] const ssize_t written = ::write(master_.Get(), keys.data(), keys.size());
    }

    DialogResult Finish() {
        DialogResult outcome;
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        std::string report;
        while (WaitReadable(result_.Get(), deadline)) {
            std::array<char, 1024> chunk{};
            const ssize_t count = ::read(result_.Get(), chunk.data(), chunk.size());
            if (count <= 0) {
                outcome.answered = !report.empty();
                break;
            }
            report.append(chunk.data(), static_cast<std::size_t>(count));
        }
        if (outcome.answered) {
            outcome.chosen = report[0] == '1';
            outcome.path = report.substr(1);
        }
        return outcome;
    }

    const std::string& Transcript() const { return transcript_; }

  private:
    pid_t pid_ = -1;
    Fd master_;
    Fd result_;
    std::string transcript_;
    std::size_t matched_ = 0;
};

struct Step {
    std::string expect;  // text the dialog shows
    std::string send;    // keys typed after it; "\x04" ends the input
};

struct Conversation {
    const char* what;
    std::string defaultName;
    std::vector<std::string> existingFiles;
    std::vector<Step> steps;
    bool chosen;
    std::string path;  // relative to the folder
    bool displayWithoutZenity = false;
};

// The child asks through the seam, as the export will, in a session without a display (or with
// `unservedDisplay`, which zenity cannot open).
DialogChild::Body AskIn(const std::string& folder, const std::string& defaultName,
                        bool displayWithoutZenity, const std::string& unservedDisplay = "") {
    return [=](FileNameBuffer& buffer) {
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("WAYLAND_DISPLAY");
        if (displayWithoutZenity) {
            setenv("DISPLAY", ":0", 1);
            setenv("PATH", "/nonexistent", 1);
        } else if (!unservedDisplay.empty()) {
            setenv("DISPLAY", unservedDisplay.c_str(), 1);
            setenv("NO_AT_BRIDGE", "1", 1);
        } else {
            unsetenv("DISPLAY");
        }
        if (::chdir(folder.c_str()) != 0) {
            return false;
        }
        SetDefaultName(buffer, defaultName);
        return AskSavePath(buffer);
    };
}

TEST(TerminalPrompt, FollowsTheConversation) {
    const std::string longName(600, 'n');
    const Conversation conversations[] = {
        {"empty answer takes the default",
         "take.mp3",
         {},
         {{"儲存檔案 (MP3 聲音檔案, *.mp3)", ""}, {"File name [take.mp3]: ", "\n"}},
         true,
         "take.mp3"},
        {"typed name gets the extension", "take.mp3", {}, {{"]: ", "  song \n"}}, true, "song.mp3"},
        {"no overwrite asks again",
         "take.mp3",
         {"take.mp3"},
         {{"]: ", "\n"},
          {"take.mp3 already exists. Overwrite? [y/N] ", "n\n"},
          {"File name [take.mp3]: ", "other\n"}},
         true,
         "other.mp3"},
        {"overwrite confirmed",
         "take.mp3",
         {"take.mp3"},
         {{"]: ", "\n"}, {"Overwrite? [y/N] ", "y\n"}},
         true,
         "take.mp3"},
        {"extension added names an existing file",
         "take.mp3",
         {"song.mp3"},
         {{"]: ", "song\n"},
          {"song.mp3 already exists. Overwrite? [y/N] ", "\n"},
          {"File name [", "\x04"}},
         false,
         ""},
        {"end of input cancels", "take.mp3", {}, {{"]: ", "\x04"}}, false, ""},
        {"end of input at the overwrite question cancels",
         "take.mp3",
         {"take.mp3"},
         {{"]: ", "\n"}, {"[y/N] ", "\x04"}},
         false,
         ""},
        {"missing folder asks again",
         "take.mp3",
         {},
         {{"]: ", "none/take\n"},
          {"The folder does not exist.", ""},
          {"File name [take.mp3]: ", "\n"}},
         true,
         "take.mp3"},
        {"a 600-byte default is proposed cut and refused as too long",
         longName,
         {},
         {{"File name [" + longName.substr(0, 511) + "]: ", "\n"},
          {"too long", ""},
          {"File name [", "\x04"}},
         false,
         ""},
        {"no default and no answer asks again",
         "",
         {},
         {{"File name: ", "\n"}, {"No file name given.", ""}, {"File name: ", "x\n"}},
         true,
         "x.mp3"},
        {"control bytes of a name are not sent to the terminal",
         "\x1b[2Jtake.mp3",
         {},
         {{"File name [?[2Jtake.mp3]: ", "\n"}},
         true,
         "\x1b[2Jtake.mp3"},
        {"a NUL byte in the answer is refused and asked again",
         "take.mp3",
         {},
         {{"]: ", std::string("nul\0tail.mp3\n", 13)},
          {"A file name cannot hold a NUL byte; give another name.", ""},
          {"File name [take.mp3]: ", "\n"}},
         true,
         "take.mp3"},
        {"a display without zenity falls back to the terminal",
         "take.mp3",
         {},
         {{"File name [take.mp3]: ", "\n"}},
         true,
         "take.mp3",
         true},
    };
    for (const Conversation& c : conversations) {
        SCOPED_TRACE(c.what);
        const TempFolder folder;
        for (const std::string& name : c.existingFiles) {
            folder.AddFile(name);
        }
        DialogChild child(true, AskIn(folder.Path(), c.defaultName, c.displayWithoutZenity));
        ASSERT_TRUE(child.Started());
        for (const Step& step : c.steps) {
            ASSERT_TRUE(child.Expect(step.expect)) << "waiting for \"" << step.expect << "\" in:\n"
                                                   << child.Transcript();
            child.Send(step.send);
        }
        const DialogResult result = child.Finish();
        ASSERT_TRUE(result.answered) << child.Transcript();
        EXPECT_EQ(result.chosen, c.chosen) << child.Transcript();
        if (c.chosen) {
            EXPECT_EQ(result.path, folder / c.path);
        }
        // The dialog only asks: it neither creates nor changes a file.
        for (const std::string& name : c.existingFiles) {
            EXPECT_EQ(tavrel::testing::ReadFileText(folder / name), "old");
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}),
                  static_cast<std::ptrdiff_t>(c.existingFiles.size()));
    }
}

TEST(TerminalPrompt, RefusesAPipeAndAsksAgain) {
    const TempFolder folder;
    ASSERT_FALSE(folder.AddFifo("pipe.mp3").empty());
    DialogChild child(true, AskIn(folder.Path(), "take.mp3", false));
    ASSERT_TRUE(child.Started());
    for (const Step& step : {Step{"]: ", "pipe\n"},
                             Step{"That is a pipe, a device or a socket, not a file; give another "
                                  "name.",
                                  ""},
                             Step{"File name [take.mp3]: ", "\n"}}) {
        ASSERT_TRUE(child.Expect(step.expect)) << child.Transcript();
        child.Send(step.send);
    }
    const DialogResult result = child.Finish();
    ASSERT_TRUE(result.answered) << child.Transcript();
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.path, folder / "take.mp3");
    EXPECT_EQ(child.Transcript().find("Overwrite?"), std::string::npos);
}

// A dropped X forward: zenity starts, cannot open the display and exits with 1, as on Cancel. No
// dialog was shown, so the terminal asks, and says why it came instead.
TEST(TerminalPrompt, ADisplayThatCannotBeOpenedFallsBackToTheTerminal) {
    if (testing::FindProgram("zenity").empty()) {
        GTEST_SKIP() << "zenity is not installed";
    }
    const TempFolder folder;
    const std::string display = testing::UnservedDisplay();
    DialogChild child(true, AskIn(folder.Path(), "take.mp3", false, display));
    ASSERT_TRUE(child.Started());
    for (const Step& step : {Step{"The graphical dialog could not open (", ""},
                             Step{"cannot open display: " + display + "); asking here.", ""},
                             Step{"File name [take.mp3]: ", "\n"}}) {
        ASSERT_TRUE(child.Expect(step.expect)) << child.Transcript();
        child.Send(step.send);
    }
    const DialogResult result = child.Finish();
    ASSERT_TRUE(result.answered) << child.Transcript();
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.path, folder / "take.mp3");
}

TEST(TerminalPrompt, WithoutAControllingTerminalCountsAsCancelled) {
    const TempFolder folder;
    DialogChild child(false, AskIn(folder.Path(), "take.mp3", false));
    ASSERT_TRUE(child.Started());
    const DialogResult result = child.Finish();
    ASSERT_TRUE(result.answered);
    EXPECT_FALSE(result.chosen);
    EXPECT_TRUE(folder.IsEmpty());
}

}  // namespace
}  // namespace tavrel
