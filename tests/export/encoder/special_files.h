// Targets that are not regular files, and a full disk, for the export's tests (a FIFO and a
// file size limit are in tests/support).
#pragma once

#include <cstdint>
#include <string>

namespace tavrel::testing {

// The platform's null device: a path that opens but keeps nothing.
const char* NullDevicePath();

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
