// A path that names a pipe rather than a file, for the engine's file operations: a FIFO in a
// test's folder on Linux, a named pipe (\\.\pipe\...) on Windows. Opening such a path for
// reading or writing waits for the pipe's other end, and reading it waits for data.
#pragma once

#include <string>

namespace tavrel::testing {

class PipePath {
  public:
    // `folder`: where a FIFO is made (unused on Windows). `otherEnd`: the pipe's other end is
    // held open while this lives (on Windows the pipe exists only so, and always has one).
    PipePath(const std::string& folder, bool otherEnd);
    ~PipePath();
    PipePath(const PipePath&) = delete;
    PipePath& operator=(const PipePath&) = delete;

    bool Made() const { return m_made; }
    const std::string& Path() const { return m_path; }
    // Bytes that were written into the pipe and are waiting there; 0 without the other end.
    std::size_t Waiting() const;

  private:
    std::string m_path;
    bool m_made = false;
    long long m_end = -1;  // the other end: a descriptor, or a handle's value on Windows
};

}  // namespace tavrel::testing
