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

// A file system of `bytes` (tmpfs) on `folder`, seen by the calling thread alone: it runs in a
// mount namespace of its own while this lives, whose mounts reach no other process, and goes
// back to its own afterwards. A full disk to write to. Active() is false where that is not
// allowed (it takes CAP_SYS_ADMIN) or not possible; WhyNot() then says why.
class ScopedSmallFileSystem {
  public:
    ScopedSmallFileSystem(const std::string& folder, std::uint64_t bytes);
    ~ScopedSmallFileSystem();
    ScopedSmallFileSystem(const ScopedSmallFileSystem&) = delete;
    ScopedSmallFileSystem& operator=(const ScopedSmallFileSystem&) = delete;

    bool Active() const { return m_mounted; }
    const std::string& WhyNot() const { return m_whyNot; }

  private:
    std::string m_folder;
    int m_previousNamespace = -1;
    int m_previousFolder = -1;
    bool m_mounted = false;
    std::string m_whyNot;
};

}  // namespace tavrel::testing
