// Targets that are not regular files, and a limit on file sizes, for the export's tests.
#pragma once

#include <cstdint>
#include <string>

namespace tavrel::testing {

// Creates a named pipe at `path`; false where the platform has none in its file system.
bool MakeFifo(const std::string& path);

// The platform's null device: a path that opens but keeps nothing.
const char* NullDevicePath();

// Lowers this process's largest file size to `bytes` while it lives, so that a write past it
// comes back short instead of raising a signal. Active() is false where that is not possible.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(std::uint64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool Active() const { return m_active; }

  private:
    bool m_active = false;
    std::uint64_t m_previous = 0;
    void (*m_previousHandler)(int) = nullptr;
};

}  // namespace tavrel::testing
