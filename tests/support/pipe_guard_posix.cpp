#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "pipe_guard.h"

namespace tavrel::testing {

bool ReturnsWithoutAWriter(const std::string& fifoPath, const std::function<void()>& call) {
    using namespace std::chrono_literals;
    std::future<void> done = std::async(std::launch::async, call);
    // Long enough for a busy machine: a call that does not wait returns in microseconds.
    if (done.wait_for(30s) == std::future_status::ready) {
        done.get();
        return true;
    }
    // A writer's open without waiting succeeds once a reader waits; closing it gives the reader
    // an end of file.
    while (done.wait_for(10ms) != std::future_status::ready) {
        const int writer = ::open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            ::close(writer);
        }
    }
    done.get();
    return false;
}

}  // namespace tavrel::testing
