// A private Xvfb server for tests that show a real window; stopped by its process id.
#pragma once

#include <chrono>
#include <string>

namespace tavrel::testing {

class XServer final {
  public:
    XServer();   // starts Xvfb on the first free display
    ~XServer();  // stops it
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Running() const { return pid_ > 0 && !display_.empty(); }
    const std::string& Display() const { return display_; }  // ":N"
    // Ends the server early: every client of it (a hung dialog) ends with it.
    void Stop();

  private:
    int pid_ = -1;
    std::string display_;
};

// A display name that no server serves (":N" without a lock file or a socket), as when an X
// forward has gone: a program that opens it fails at once.
std::string UnservedDisplay();

// The id of the first visible window on $DISPLAY whose name matches `pattern` (xdotool's
// --name), waited for up to `patience`; empty when none came. The search is repeated rather than
// left to xdotool's --sync: a window that closes while xdotool walks the windows (a dialog
// answered just before) ends a --sync search with nothing found.
std::string WaitForWindow(const std::string& pattern, std::chrono::seconds patience);

// The full path of a program found in PATH, or an empty text.
std::string FindProgram(const std::string& name);

}  // namespace tavrel::testing
