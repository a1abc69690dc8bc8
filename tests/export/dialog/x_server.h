// A private Xvfb server for tests that show a real window; stopped by its process id.
#pragma once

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

// The full path of a program found in PATH, or an empty text.
std::string FindProgram(const std::string& name);

}  // namespace tavrel::testing
