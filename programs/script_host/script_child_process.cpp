#include "script_child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <thread>

#include "child_process.h"

extern char** environ;

namespace tavrel::script {
namespace {

// Larger pipes let a chatty child run further between the script's reads.
constexpr int kPipeSize = 1024 * 1024;

class Pipe final {
  public:
    Pipe() {
        if (::pipe2(m_fds.data(), O_CLOEXEC) != 0) {
            m_fds = {-1, -1};
        }
    }
    ~Pipe() {
        for (int fd : m_fds) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool Ok() const { return m_fds[0] >= 0; }
    int Read() const { return m_fds[0]; }
    int Write() const { return m_fds[1]; }
    int Release(std::size_t end) {
        const int fd = m_fds[end];
        m_fds[end] = -1;
        return fd;
    }
    void Close(std::size_t end) { ::close(Release(end)); }

  private:
    std::array<int, 2> m_fds{};
};

struct SpawnSetting {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    SpawnSetting() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetting() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetting(const SpawnSetting&) = delete;
    SpawnSetting& operator=(const SpawnSetting&) = delete;
};

void ReapWhenEnded(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv,
                                                  Streams streams, int& error) {
    error = 0;
    if (argv.empty() || argv[0].empty()) {
        error = ENOENT;
        return nullptr;
    }
    std::vector<char*> arguments;
    for (const std::string& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);

    const bool piped = streams == Streams::Piped;
    Pipe input;
    Pipe output;
    Pipe errors;
    SpawnSetting setting;
    if (piped) {
        if (!input.Ok() || !output.Ok() || !errors.Ok()) {
            error = errno;
            return nullptr;
        }
        fcntl(output.Write(), F_SETPIPE_SZ, kPipeSize);
        fcntl(errors.Write(), F_SETPIPE_SZ, kPipeSize);
        posix_spawn_file_actions_adddup2(&setting.actions, input.Read(), STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&setting.actions, output.Write(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&setting.actions, errors.Write(), STDERR_FILENO);
    }
    if (posix_spawn_file_actions_addclosefrom_np(&setting.actions, STDERR_FILENO + 1) != 0 ||
        !SetDefaultSignals(setting.attributes)) {
        error = EINVAL;
        return nullptr;
    }
    pid_t pid = 0;
    error = posix_spawnp(&pid, arguments[0], &setting.actions, &setting.attributes,
                         arguments.data(), environ);
    if (error != 0) {
        return nullptr;
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess(pid));
    if (piped) {
        input.Close(0);
        output.Close(1);
        errors.Close(1);
        child->m_input = input.Release(1);
        child->m_output = output.Release(0);
        child->m_errors = errors.Release(0);
    }
    return child;
}

ChildProcess::~ChildProcess() {
    for (int fd : {m_input, m_output, m_errors}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!HasEnded()) {
        ReapWhenEnded(m_pid);
    }
}

bool ChildProcess::Reap(int options) {
    if (m_ended) {
        return true;
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(m_pid, &status, options);
    } while (waited < 0 && errno == EINTR);
    if (waited == 0) {
        return false;
    }
    m_ended = true;
    // ECHILD: the host ignores SIGCHLD, so the system reaped the child without a status.
    if (waited == m_pid) {
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return true;
}

bool ChildProcess::HasEnded() {
    return Reap(WNOHANG);
}

void ChildProcess::WaitForEnd() {
    Reap(0);
}

void ChildProcess::Terminate() {
    if (HasEnded()) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!HasEnded() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!HasEnded()) {
        ::kill(m_pid, SIGKILL);
        WaitForEnd();
    }
}

}  // namespace tavrel::script
