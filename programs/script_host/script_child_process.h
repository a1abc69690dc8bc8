// A program that WScript.Shell's Run or Exec started: found on PATH, started with default signal
// handling and none of the host's other descriptors, its standard streams the host's own or pipes.
// A child still running when its object goes is left running, as on Windows, and reaped in the
// background once it ends, so that no zombie stays behind.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrel::script {

class ChildProcess final {
  public:
    enum class Streams { Inherited, Piped };

    // The started child, or null with `error` the errno of the failure (ENOENT: no such
    // program, ...).
    static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv,
                                               Streams streams, int& error);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // Whether it has ended (reaped then), without waiting.
    bool HasEnded();
    // Waits for its end.
    void WaitForEnd();
    // Its exit code once ended (128 + the signal that ended it), 0 before.
    int ExitCode() const { return m_exitCode; }
    // SIGTERM, and SIGKILL if it has not ended a second later; returns once it has ended.
    void Terminate();

    // The host's ends of the pipes (-1 with Streams::Inherited, or once taken): the caller owns
    // what it takes.
    int TakeInput() { return Take(m_input); }
    int TakeOutput() { return Take(m_output); }
    int TakeErrors() { return Take(m_errors); }

  private:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}
    static int Take(int& fd) {
        const int taken = fd;
        fd = -1;
        return taken;
    }
    bool Reap(int options);

    pid_t m_pid;
    bool m_ended = false;
    int m_exitCode = 0;
    int m_input = -1;
    int m_output = -1;
    int m_errors = -1;
};

}  // namespace tavrel::script
