// The graphical dialog end to end: the real zenity on a private Xvfb server, answered with
// xdotool as a user would answer it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "file_bytes.h"
#include "save_dialog.h"
#include "scoped_env.h"
#include "temp_folder.h"
#include "x_server.h"
#include "zenity_dialog.h"

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using testing::FindProgram;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::WaitForWindow;
using testing::XServer;

// Generous: a window on a loaded machine may take long to appear; nothing here races a clock.
constexpr auto kPatience = 60s;
constexpr char kPatienceSeconds[] = "60";

// The title as a UTF-8 locale shows it.
const char kTitleUtf8[] = "儲存檔案";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// xdotool, bounded by coreutils' timeout so that a window that never comes fails the test.
std::string XDo(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"timeout", kPatienceSeconds, "xdotool"});
    return RunChild(arguments).output;
}

// The dialog runs on a thread of its own, as it blocks its caller like the Windows one: through
// the seam, as the export asks, or zenity's dialog alone, whose outcome tells a Cancel from a
// dialog that did not come up (the seam would then ask on the terminal).
class RunningDialog final {
  public:
    enum class Through { kSeam, kZenityAlone };
    RunningDialog(XServer& server, const std::string& defaultName, Through through = Through::kSeam)
        : server_(server) {
        SetDefaultName(buffer_, defaultName);
        result_ = std::async(std::launch::async, [this, through] {
            if (through == Through::kZenityAlone) {
                return AskSavePathGraphically(buffer_, UserDialogTexts());
            }
            const bool chosen = AskSavePath(buffer_);
            return GraphicalAnswer{
                chosen ? GraphicalOutcome::kChosen : GraphicalOutcome::kCancelled, {}};
        });
    }
    // A dialog that was never answered goes away with its display.
    ~RunningDialog() {
        if (result_.valid() && result_.wait_for(0s) != std::future_status::ready) {
            server_.Stop();
        }
    }
    RunningDialog(const RunningDialog&) = delete;
    RunningDialog& operator=(const RunningDialog&) = delete;

    // The id of the visible window that has the dialog's title.
    std::string Window() { return WaitForWindow(std::string("^") + kTitleUtf8 + "$", kPatience); }
    // The id of a visible zenity window other than `other`.
    std::string WindowOtherThan(const std::string& other) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const std::string& id :
                 Lines(XDo({"search", "--onlyvisible", "--class", "^zenity$"}))) {
                if (id != other) {
                    return id;
                }
            }
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    // Without a window manager, keys reach only the window that has the input focus.
    static void Press(const std::string& window, const std::vector<std::string>& keys) {
        XDo({"windowfocus", "--sync", window});
        std::vector<std::string> arguments{"key", "--clearmodifiers"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        XDo(arguments);
    }
    // Types into the name box. The box may complete the text inline with a selected rest
    // (typing "song" next to "song.mp3"); Delete drops that rest and is harmless otherwise.
    static void Type(const std::string& window, const std::string& text) {
        XDo({"windowfocus", "--sync", window});
        XDo({"type", "--delay", "20", text});
        XDo({"key", "Delete"});
    }
    // Waits until the window is no longer shown.
    static bool Gone(const std::string& window) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<std::string> ids =
                Lines(XDo({"search", "--onlyvisible", "--class", "^zenity$"}));
            if (std::find(ids.begin(), ids.end(), window) == ids.end()) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    bool Ended() { return result_.wait_for(kPatience) == std::future_status::ready; }
    bool Chosen() { return result_.get().outcome == GraphicalOutcome::kChosen; }
    GraphicalAnswer Answer() { return result_.get(); }
    std::string Path() const { return buffer_.data(); }

  private:
    XServer& server_;
    FileNameBuffer buffer_{};
    std::future<GraphicalAnswer> result_;
};

class ZenityDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* program : {"zenity", "Xvfb", "xdotool", "timeout"}) {
            if (FindProgram(program).empty()) {
                GTEST_SKIP() << program << " is not installed";
            }
        }
        server_ = std::make_unique<XServer>();
        ASSERT_TRUE(server_->Running()) << "Xvfb did not start";
        const std::string& home = home_.Path();
        // The dialog's process inherits these: a display, a UTF-8 locale, and settings and
        // history kept away from the user's own.
        env_.emplace_back(std::make_unique<ScopedEnv>("DISPLAY", server_->Display().c_str()));
        env_.emplace_back(std::make_unique<ScopedEnv>("WAYLAND_DISPLAY", nullptr));
        env_.emplace_back(std::make_unique<ScopedEnv>("LC_ALL", "C.UTF-8"));
        env_.emplace_back(std::make_unique<ScopedEnv>("NO_AT_BRIDGE", "1"));
        env_.emplace_back(std::make_unique<ScopedEnv>("GSETTINGS_BACKEND", "memory"));
        // No session bus: GLib would otherwise start one of its own that outlives the test.
        const std::string noBus = "unix:path=" + home_ / "no-bus";
        env_.emplace_back(std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", noBus.c_str()));
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            env_.emplace_back(std::make_unique<ScopedEnv>(name, home.c_str()));
        }
    }
    void TearDown() override {
        env_.clear();
        server_.reset();
    }

    TempFolder folder_;
    TempFolder home_;
    std::unique_ptr<XServer> server_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

TEST_F(ZenityDialog, ReturnsTheTypedPathWithTheExtensionAdded) {
    RunningDialog dialog(*server_, folder_ / "take.mp3");
    const std::string window = dialog.Window();
    ASSERT_FALSE(window.empty()) << "no window titled in UTF-8";
    RunningDialog::Press(window, {"ctrl+a"});
    RunningDialog::Type(window, folder_ / "song");
    RunningDialog::Press(window, {"Return"});
    ASSERT_TRUE(dialog.Ended());
    EXPECT_TRUE(dialog.Chosen());
    EXPECT_EQ(dialog.Path(), folder_ / "song.mp3");
    EXPECT_TRUE(folder_.IsEmpty());
}

TEST_F(ZenityDialog, EscapeCancels) {
    RunningDialog dialog(*server_, folder_ / "take.mp3");
    const std::string window = dialog.Window();
    ASSERT_FALSE(window.empty());
    RunningDialog::Press(window, {"Escape"});
    ASSERT_TRUE(dialog.Ended());
    EXPECT_FALSE(dialog.Chosen());
    EXPECT_TRUE(folder_.IsEmpty());
}

// zenity exits with 1 on Cancel as when it cannot open its display, and a shown dialog may
// print warnings too (here GTK's about a module it cannot load): neither makes a Cancel a
// dialog that did not come up.
TEST_F(ZenityDialog, CancelWithWarningsIsACancel) {
    const ScopedEnv modules("GTK_MODULES", "tavrel-no-such-module");
    RunningDialog dialog(*server_, folder_ / "take.mp3", RunningDialog::Through::kZenityAlone);
    const std::string window = dialog.Window();
    ASSERT_FALSE(window.empty());
    RunningDialog::Press(window, {"Escape"});
    ASSERT_TRUE(dialog.Ended());
    const GraphicalAnswer answer = dialog.Answer();
    EXPECT_EQ(answer.outcome, GraphicalOutcome::kCancelled) << answer.whyUnavailable;
    EXPECT_TRUE(folder_.IsEmpty());
}

TEST_F(ZenityDialog, AsksBeforeReplacingAnExistingFile) {
    const std::string existing = folder_.AddFile("take.mp3");
    RunningDialog dialog(*server_, existing);
    const std::string window = dialog.Window();
    ASSERT_FALSE(window.empty());
    RunningDialog::Press(window, {"Return"});
    const std::string question = dialog.WindowOtherThan(window);
    ASSERT_FALSE(question.empty()) << "no confirmation asked";
    RunningDialog::Press(question, {"Return"});  // "Replace" is the default answer
    ASSERT_TRUE(dialog.Ended());
    EXPECT_TRUE(dialog.Chosen());
    EXPECT_EQ(dialog.Path(), existing);
    EXPECT_EQ(tavrel::testing::ReadFileText(existing), "old");
}

// The chooser confirmed "song", which does not exist; "song.mp3", which the added extension
// names, does, and needs its own question.
TEST_F(ZenityDialog, AsksAgainWhenTheAddedExtensionNamesAnExistingFile) {
    const std::string existing = folder_.AddFile("song.mp3");
    RunningDialog dialog(*server_, folder_ / "take.mp3");
    const std::string window = dialog.Window();
    ASSERT_FALSE(window.empty());
    RunningDialog::Press(window, {"ctrl+a"});
    RunningDialog::Type(window, folder_ / "song");
    RunningDialog::Press(window, {"Return"});
    // Not the chooser's own confirmation: the chooser has closed, and a question follows.
    ASSERT_TRUE(RunningDialog::Gone(window));
    const std::string question = dialog.Window();
    ASSERT_FALSE(question.empty()) << "no confirmation asked";
    RunningDialog::Press(question, {"Escape"});
    ASSERT_TRUE(dialog.Ended());
    EXPECT_FALSE(dialog.Chosen());
    EXPECT_EQ(tavrel::testing::ReadFileText(existing), "old");
}

// A display with nothing behind it (a dropped X forward): zenity starts and exits with 1 as on
// Cancel, but no dialog came up, and its words say why.
TEST(ZenityWithoutItsDisplay, IsUnavailableAndSaysWhy) {
    if (FindProgram("zenity").empty()) {
        GTEST_SKIP() << "zenity is not installed";
    }
    const TempFolder home;
    const std::string display = testing::UnservedDisplay();
    const ScopedEnv displayEnv("DISPLAY", display.c_str());
    const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedEnv bridge("NO_AT_BRIDGE", "1");
    const ScopedEnv homeEnv("HOME", home.Path().c_str());
    FileNameBuffer buffer{};
    SetDefaultName(buffer, home / "take.mp3");
    const GraphicalAnswer answer = AskSavePathGraphically(buffer, UserDialogTexts());
    EXPECT_EQ(answer.outcome, GraphicalOutcome::kUnavailable);
    EXPECT_NE(answer.whyUnavailable.find("cannot open display: " + display), std::string::npos)
        << answer.whyUnavailable;
}

}  // namespace
}  // namespace tavrel
