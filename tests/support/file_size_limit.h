// A lower limit on the size of the files this process writes, for as long as it lives: a write
// past it comes back short (EFBIG), as on a full disk, instead of raising SIGXFSZ. Also for a
// forked child before it runs a program: the limit and the ignored signal carry over the exec.
#pragma once

#include <cstdint>

namespace tavrel::testing {

class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(std::uint64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    // False where the limit could not be set (and always on Windows, which has none).
    bool Active() const { return m_active; }

  private:
    bool m_active = false;
    std::uint64_t m_previous = 0;
    void (*m_previousHandler)(int) = nullptr;
};

}  // namespace tavrel::testing
