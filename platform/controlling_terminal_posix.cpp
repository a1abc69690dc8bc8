#include "controlling_terminal.h"

#include <fcntl.h>
#include <unistd.h>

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
    std::string line;
    for (;;) {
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
