// posix_spawnp with a pipe on each of the child's standard output and standard error.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

extern char** environ;

namespace tavrel {

namespace {

class Descriptor final {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_ = -1;
};

class FileActions final {
  public:
    FileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~FileActions() {
        if (ok_) {
            posix_spawn_file_actions_destroy(&actions_);
        }
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    bool Ok() const { return ok_; }
    posix_spawn_file_actions_t* Get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

class SpawnAttributes final {
  public:
    SpawnAttributes() { ok_ = posix_spawnattr_init(&attributes_) == 0; }
    ~SpawnAttributes() {
        if (ok_) {
            posix_spawnattr_destroy(&attributes_);
        }
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    bool Ok() const { return ok_; }
    posix_spawnattr_t* Get() { return &attributes_; }

  private:
    posix_spawnattr_t attributes_{};
    bool ok_ = false;
};

bool RedirectStreams(FileActions& actions, int outputFd, int errorFd) {
    return posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY,
                                            0) == 0 &&
           posix_spawn_file_actions_adddup2(actions.Get(), outputFd, STDOUT_FILENO) == 0 &&
           posix_spawn_file_actions_adddup2(actions.Get(), errorFd, STDERR_FILENO) == 0 &&
           posix_spawn_file_actions_addclosefrom_np(actions.Get(), STDERR_FILENO + 1) == 0;
}

// One read from `fd` into `text`; false at the end of the stream or on an error. Reading goes
// on past the cap, so that the child never blocks on a full pipe.
bool ReadSome(int fd, std::string& text) {
    std::array<char, 4096> chunk{};
    for (;;) {
        const ssize_t count = ::read(fd, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        const std::size_t room = kMaxChildOutput - text.size();
        text.append(chunk.data(), std::min(static_cast<std::size_t>(count), room));
        return true;
    }
}

// Both streams until both end: a child that fills one pipe while the other is read must not
// wait for good.
void ReadBoth(int outputFd, std::string& output, int errorFd, std::string& errors) {
    std::array<pollfd, 2> streams{pollfd{outputFd, POLLIN, 0}, pollfd{errorFd, POLLIN, 0}};
    std::array<std::string*, 2> texts{&output, &errors};
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
        if (::poll(streams.data(), streams.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        for (std::size_t i = 0; i < streams.size(); ++i) {
            // A negative descriptor is skipped by poll and reports nothing.
            if (streams[i].revents != 0 && !ReadSome(streams[i].fd, *texts[i])) {
                streams[i].fd = -1;
            }
        }
    }
}

}  // namespace

bool SetDefaultSignals(posix_spawnattr_t& attributes) {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    return posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
           posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
               0;
}

ChildResult RunChild(const std::vector<std::string>& argv) {
    ChildResult result;
    if (argv.empty()) {
        return result;
    }
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);

    std::array<int, 2> outputFds{};
    if (::pipe2(outputFds.data(), O_CLOEXEC) != 0) {
        return result;
    }
    Descriptor outputRead(outputFds[0]);
    Descriptor outputWrite(outputFds[1]);
    std::array<int, 2> errorFds{};
    if (::pipe2(errorFds.data(), O_CLOEXEC) != 0) {
        return result;
    }
    Descriptor errorRead(errorFds[0]);
    Descriptor errorWrite(errorFds[1]);

    FileActions actions;
    SpawnAttributes attributes;
    if (!actions.Ok() || !attributes.Ok() ||
        !RedirectStreams(actions, outputWrite.Get(), errorWrite.Get()) ||
        !SetDefaultSignals(*attributes.Get())) {
        return result;
    }
    pid_t pid = 0;
    if (posix_spawnp(&pid, arguments[0], actions.Get(), attributes.Get(), arguments.data(),
                     environ) != 0) {
        return result;
    }
    result.started = true;
    outputWrite.Close();
    errorWrite.Close();
    ReadBoth(outputRead.Get(), result.output, errorRead.Get(), result.errors);
    // Should reading have stopped early, a child still writing gets EPIPE rather than waiting.
    outputRead.Close();
    errorRead.Close();

    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // ECHILD: the host ignores SIGCHLD, so the system reaped the child without a status.
    if (waited == pid) {
        result.exitKnown = true;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

}  // namespace tavrel
