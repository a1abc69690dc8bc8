#include "controlling_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tavrel {

ControllingTerminal::ControllingTerminal(std::size_t maxLine)
    : m_fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)), m_maxLine(maxLine) {}

ControllingTerminal::~ControllingTerminal() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void ControllingTerminal::Write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(m_fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
}

std::optional<std::string> ControllingTerminal::ReadLine() {
    bool timedOut = false;
    return ReadLineUntil(std::chrono::steady_clock::time_point::max(), timedOut);
}

std::optional<std::string> ControllingTerminal::ReadLineUntil(
    std::chrono::steady_clock::time_point deadline, bool& timedOut) {
    using std::chrono::steady_clock;
    timedOut = false;
    std::string line;
    for (;;) {
        if (deadline != steady_clock::time_point::max()) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
            pollfd waited{m_fd, POLLIN, 0};
            const int ready =
                ::poll(&waited, 1, static_cast<int>(std::clamp<long long>(left.count(), 0, 60000)));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready == 0) {
                if (steady_clock::now() < deadline) {
                    continue;
                }
                timedOut = true;
                return std::nullopt;
            }
        }
        char byte = 0;
        const ssize_t count = ::read(m_fd, &byte, 1);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return std::nullopt;
        }
        if (byte == '\n') {
            return line;
        }
        if (line.size() < m_maxLine) {
            line.push_back(byte);
        }
    }
}

}  // namespace tavrel
