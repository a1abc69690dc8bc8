// The process's controlling terminal (/dev/tty), for the dialogs that ask on it whatever the
// host did with its own standard streams. Linux only.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

class ControllingTerminal final {
  public:
    // Lines longer than `maxLine` bytes are kept only this far.
    explicit ControllingTerminal(std::size_t maxLine);
    ~ControllingTerminal();
    ControllingTerminal(const ControllingTerminal&) = delete;
    ControllingTerminal& operator=(const ControllingTerminal&) = delete;

    // False where the process has no terminal.
    bool IsOpen() const { return m_fd >= 0; }
    // Writes all of `text`, or as much as the terminal takes before an error.
    void Write(std::string_view text);
    // One line without its '\n'; nothing at end of input (Ctrl-D) or on an error.
    std::optional<std::string> ReadLine();
    // The same, given up at `deadline`: nothing then, with `timedOut` set. On a terminal that
    // passes whole lines, a line typed only in part is left to the next read.
    std::optional<std::string> ReadLineUntil(std::chrono::steady_clock::time_point deadline,
                                             bool& timedOut);

  private:
    int m_fd;
    std::size_t m_maxLine;
};

}  // namespace tavrel
