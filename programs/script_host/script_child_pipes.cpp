#include "script_child_pipes.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <streambuf>

namespace tavrel::script {
namespace {

// What is kept of an output the script is not reading; beyond it the child waits, as with a
// full pipe.
constexpr std::size_t kMaxKept = 16 * 1024 * 1024;
constexpr std::size_t kChunk = 64 * 1024;

class OutputBuffer final : public std::streambuf {
  public:
    OutputBuffer(std::shared_ptr<ChildOutputs> outputs, ChildOutputs::Which which)
        : m_outputs(std::move(outputs)), m_which(which) {}

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        const std::size_t count = m_outputs->Read(m_which, m_buffer.data(), m_buffer.size());
        if (count == 0) {
            return traits_type::eof();
        }
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + count);
        return traits_type::to_int_type(*gptr());
    }

  private:
    std::shared_ptr<ChildOutputs> m_outputs;
    ChildOutputs::Which m_which;
    std::array<char, 4096> m_buffer{};
};

class OutputStream final : public std::istream {
  public:
    OutputStream(std::shared_ptr<ChildOutputs> outputs, ChildOutputs::Which which)
        : std::istream(nullptr), m_buffer(std::move(outputs), which) {
        rdbuf(&m_buffer);
    }

  private:
    OutputBuffer m_buffer;
};

// write(2) with SIGPIPE held back for this thread: a closed pipe is EPIPE, and the signal it
// raised is taken off again unless one was pending already.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    ssize_t written = 0;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    if (written < 0 && errno == EPIPE && sigismember(&pendingBefore, SIGPIPE) == 0) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

class InputBuffer final : public std::streambuf {
  public:
    explicit InputBuffer(int fd) : m_fd(fd) {}
    ~InputBuffer() override { ::close(m_fd); }
    InputBuffer(const InputBuffer&) = delete;
    InputBuffer& operator=(const InputBuffer&) = delete;

  protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        std::streamsize done = 0;
        while (done < size) {
            const ssize_t written =
                WriteWithoutSigpipe(m_fd, data + done, static_cast<std::size_t>(size - done));
            if (written <= 0) {
                break;
            }
            done += written;
        }
        return done;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

  private:
    int m_fd;
};

class InputStream final : public std::ostream {
  public:
    explicit InputStream(int fd) : std::ostream(nullptr), m_buffer(fd) { rdbuf(&m_buffer); }

  private:
    InputBuffer m_buffer;
};

}  // namespace

ChildOutputs::ChildOutputs(int outputFd, int errorFd) {
    m_pipes[kOutput].fd = outputFd;
    m_pipes[kErrors].fd = errorFd;
}

ChildOutputs::~ChildOutputs() {
    for (Pipe& pipe : m_pipes) {
        if (pipe.fd >= 0) {
            ::close(pipe.fd);
        }
    }
}

std::size_t ChildOutputs::Read(Which which, char* buffer, std::size_t size) {
    Pipe& pipe = m_pipes[which];
    while (pipe.taken == pipe.kept.size() && pipe.fd >= 0 && Collect(-1, which)) {
    }
    const std::size_t count = std::min(size, pipe.kept.size() - pipe.taken);
    std::copy_n(pipe.kept.data() + pipe.taken, count, buffer);
    pipe.taken += count;
    if (pipe.taken == pipe.kept.size()) {
        pipe.kept.clear();
        pipe.taken = 0;
    }
    return count;
}

void ChildOutputs::Drain() {
    // Bounded, so that a child writing without pause cannot hold the script here.
    for (int round = 0; round < 64 && Collect(0, kNeither); ++round) {
    }
}

bool ChildOutputs::Collect(int timeoutMs, std::size_t waitingFor) {
    std::array<pollfd, 2> polled{};
    for (std::size_t i = 0; i < m_pipes.size(); ++i) {
        const Pipe& pipe = m_pipes[i];
        // A full store is not read further, unless the script is waiting on that very pipe.
        const bool room = pipe.kept.size() - pipe.taken < kMaxKept || i == waitingFor;
        polled[i] = pollfd{room ? pipe.fd : -1, POLLIN, 0};
    }
    if (polled[0].fd < 0 && polled[1].fd < 0) {
        return false;
    }
    const int ready = ::poll(polled.data(), polled.size(), timeoutMs);
    if (ready <= 0) {
        return ready < 0 && errno == EINTR && timeoutMs < 0;
    }
    for (std::size_t i = 0; i < m_pipes.size(); ++i) {
        if (polled[i].fd >= 0 && polled[i].revents != 0) {
            KeepSome(m_pipes[i]);
        }
    }
    return true;
}

void ChildOutputs::KeepSome(Pipe& pipe) {
    const std::size_t before = pipe.kept.size();
    pipe.kept.resize(before + kChunk);
    ssize_t count = 0;
    do {
        count = ::read(pipe.fd, pipe.kept.data() + before, kChunk);
    } while (count < 0 && errno == EINTR);
    pipe.kept.resize(before + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    if (count <= 0) {
        ::close(pipe.fd);
        pipe.fd = -1;
    }
}

std::unique_ptr<std::istream> ChildOutputStream(std::shared_ptr<ChildOutputs> outputs,
                                                ChildOutputs::Which which) {
    return std::make_unique<OutputStream>(std::move(outputs), which);
}

std::unique_ptr<std::ostream> ChildInputStream(int fd) {
    return std::make_unique<InputStream>(fd);
}

}  // namespace tavrel::script
