#include "x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "child_process.h"

namespace tavrel::testing {

namespace {

// Generous: starting a server on a loaded machine may take a while.
constexpr int kStartMilliseconds = 30000;

}  // namespace

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (!folders.empty()) {
        const std::size_t end = folders.find(':');
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(0, end)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        folders.remove_prefix(end == std::string_view::npos ? folders.size() : end + 1);
    }
    return {};
}

std::string WaitForWindow(const std::string& pattern, std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const std::string bound = std::to_string(patience.count());
    while (std::chrono::steady_clock::now() < deadline) {
        // timeout(1) bounds a search that a lost display would hang.
        std::istringstream ids(
            RunChild({"timeout", bound, "xdotool", "search", "--onlyvisible", "--name", pattern})
                .output);
        std::string window;
        if (std::getline(ids, window) && !window.empty()) {
            return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

std::string UnservedDisplay() {
    // Far above the numbers servers pick first.
    for (int number = 413;; ++number) {
        const std::string n = std::to_string(number);
        std::error_code error;
        if (!std::filesystem::exists("/tmp/.X" + n + "-lock", error) &&
            !std::filesystem::exists("/tmp/.X11-unix/X" + n, error)) {
            return ":" + n;
        }
    }
}

XServer::XServer() {
    const std::string program = FindProgram("Xvfb");
    std::array<int, 2> fds{};
    if (program.empty() || ::pipe2(fds.data(), O_CLOEXEC) != 0) {
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        // Xvfb picks a free display and writes its number to this descriptor.
        ::fcntl(fds[1], F_SETFD, 0);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        // -noreset: a server resets when its last client goes, and a client that connects
        // meanwhile (the next dialog of a test) cannot open the display.
        ::execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
                "-screen", "0", "1024x768x24", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd poller{fds[0], POLLIN, 0};
    while (pid_ > 0 && ::poll(&poller, 1, kStartMilliseconds) > 0) {
        char byte = 0;
        if (::read(fds[0], &byte, 1) != 1 || byte == '\n') {
            break;
        }
        number.push_back(byte);
    }
    ::close(fds[0]);
    if (!number.empty()) {
        display_ = ":" + number;
    }
}

XServer::~XServer() {
    Stop();
}

void XServer::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

}  // namespace tavrel::testing
