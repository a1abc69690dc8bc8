// MsgBox and Popup in the real host, shown by the real zenity on a private Xvfb server and
// answered with xdotool as a user would answer them.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "x_server.h"

namespace tavrel::testing {
namespace {

// Generous: a window on a loaded machine may take long to appear; nothing here races a clock.
constexpr char kPatienceSeconds[] = "60";

// Each box has a title of its own, so that the test finds the window it answers.
constexpr const char* kScript =
    "WScript.Echo \"a\" & MsgBox(\"Save?\", vbYesNoCancel + vbQuestion, \"Box A\")\n"
    "WScript.Echo \"b\" & MsgBox(\"Go?\", vbOKCancel + vbInformation, \"Box B\")\n"
    "WScript.Echo \"c\" & MsgBox(\"Sure?\", vbYesNo + vbDefaultButton2, \"Box C\")\n"
    "Set sh = CreateObject(\"WScript.Shell\")\n"
    "WScript.Echo \"d\" & sh.Popup(\"Wait?\", 1, \"Box D\", vbRetryCancel + vbExclamation)\n"
    "WScript.Echo \"e\" & sh.Popup(\"Done\", 60, \"Box E\", vbOKOnly + vbCritical)\n";

// xdotool, bounded by coreutils' timeout so that a window that never comes fails the test.
std::string XDo(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"timeout", kPatienceSeconds, "xdotool"});
    return RunChild(arguments).output;
}

// Waits for the visible window of that title and presses `key` in it; false when none came.
bool Answer(const std::string& title, const std::string& key) {
    const std::string window = WaitForWindow("^" + title + "$", std::chrono::seconds(60));
    if (window.empty()) {
        return false;
    }
    // Without a window manager, keys reach only the window that has the input focus.
    XDo({"windowfocus", "--sync", window});
    XDo({"key", "--clearmodifiers", key});
    return true;
}

TEST(ScriptZenityHost, MsgBoxAndPopupAreAnsweredInTheirWindows) {
    for (const char* program : {"zenity", "Xvfb", "xdotool", "timeout"}) {
        if (FindProgram(program).empty()) {
            GTEST_SKIP() << program << " is not installed";
        }
    }
    XServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    const TempDir home;
    const std::string script = home.File("boxes.vbs");
    std::ofstream(script, std::ios::binary) << kScript;
    // zenity inherits these: the display, a UTF-8 locale, settings kept away from the user's,
    // and no session bus (GLib would otherwise start one that outlives the test).
    std::vector<std::unique_ptr<ScopedEnv>> env;
    const std::string noBus = "unix:path=" + home.File("no-bus");
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"DISPLAY", server.Display()},
             {"LC_ALL", "C.UTF-8"},
             {"NO_AT_BRIDGE", "1"},
             {"GSETTINGS_BACKEND", "memory"},
             {"DBUS_SESSION_BUS_ADDRESS", noBus},
             {"HOME", home.path().string()},
             {"XDG_CONFIG_HOME", home.path().string()},
             {"XDG_DATA_HOME", home.path().string()},
             {"XDG_CACHE_HOME", home.path().string()}}) {
        env.push_back(std::make_unique<ScopedEnv>(name, value));
    }
    env.push_back(std::make_unique<ScopedEnv>("WAYLAND_DISPLAY", nullptr));

    std::future<ChildResult> host = std::async(std::launch::async, [&] {
        return RunChild({"timeout", "300", TAVREL_SCRIPT_HOST, "//nologo", script});
    });
    // Escape is Cancel; Return the default button, the last one under vbDefaultButton2. Box D is
    // left alone until its second has passed.
    for (const auto& [title, key] : {std::pair{"Box A", "Escape"}, std::pair{"Box B", "Return"},
                                     std::pair{"Box C", "Return"}, std::pair{"Box E", "Return"}}) {
        // Should no window come, whether the display still answers tells a lost server from a
        // dialog that never showed.
        EXPECT_TRUE(Answer(title, key))
            << title << "; the display's size: " << XDo({"getdisplaygeometry"});
    }
    if (host.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        server.Stop();  // every window goes with its display, and the host ends
    }
    const ChildResult result = host.get();
    EXPECT_TRUE(result.exitKnown && result.exitCode == 0) << result.errors;
    EXPECT_EQ(result.output, "a2\nb1\nc7\nd-1\ne1\n") << result.errors;
}

}  // namespace
}  // namespace tavrel::testing
