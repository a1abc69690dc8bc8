// The pipes on a child's standard streams as WshScriptExec's TextStreams read and write them.
// Its output and its error output are one pair: while the script waits on one, what the child
// writes on the other is kept, so that a child filling the pipe the script does not read yet
// never waits for good; Drain keeps both moving while the script only polls Status.
#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace tavrel::script {

class ChildOutputs final {
  public:
    enum Which : std::size_t { kOutput = 0, kErrors = 1 };
    // Takes the read ends of the child's two pipes.
    ChildOutputs(int outputFd, int errorFd);
    ~ChildOutputs();
    ChildOutputs(const ChildOutputs&) = delete;
    ChildOutputs& operator=(const ChildOutputs&) = delete;

    // Up to `size` bytes of `which`, waiting for the first; 0 at its end.
    std::size_t Read(Which which, char* buffer, std::size_t size);
    // Keeps what the child wrote so far, without waiting.
    void Drain();

  private:
    struct Pipe {
        int fd = -1;
        std::string kept;
        std::size_t taken = 0;  // bytes of `kept` already read
    };
    static constexpr std::size_t kNeither = 2;
    // Waits up to `timeoutMs` (-1: until one is ready) for either pipe, and keeps what came.
    // False when nothing was ready or the wait failed.
    bool Collect(int timeoutMs, std::size_t waitingFor);
    void KeepSome(Pipe& pipe);

    std::array<Pipe, 2> m_pipes;
};

// A stream reading one of the child's outputs.
std::unique_ptr<std::istream> ChildOutputStream(std::shared_ptr<ChildOutputs> outputs,
                                                ChildOutputs::Which which);
// A stream writing to the child's standard input, unbuffered, owning `fd`: a child that has
// ended or closed its input fails the write (the host is not killed by SIGPIPE).
std::unique_ptr<std::ostream> ChildInputStream(int fd);

}  // namespace tavrel::script
