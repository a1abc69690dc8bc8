#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "special_files.h"

namespace tavrel::testing {

const char* NullDevicePath() {
    return "/dev/null";
}

ScopedSmallFileSystem::ScopedSmallFileSystem(const std::string& folder, std::uint64_t bytes)
    : m_folder(folder) {
    const auto fail = [this](const char* step) {
        m_whyNot = std::string(step) + ": " + std::strerror(errno);
    };
    // To come back to: this thread's mount namespace and its current folder (entering a
    // namespace moves the thread to its root).
    m_previousNamespace = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    m_previousFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_previousNamespace < 0 || m_previousFolder < 0) {
        fail("open");
        return;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        fail("unshare");
        return;
    }
    // Private first: a mount below a shared one would show in the other namespaces too.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        fail("mount --make-rprivate /");
        return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tavrel-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
        fail("mount tmpfs");
        return;
    }
    m_mounted = true;
}

ScopedSmallFileSystem::~ScopedSmallFileSystem() {
    if (m_mounted) {
        ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    if (m_previousNamespace >= 0) {
        // Harmless when unshare failed: the thread is still in that namespace.
        ::setns(m_previousNamespace, CLONE_NEWNS);
        ::close(m_previousNamespace);
    }
    if (m_previousFolder >= 0) {
        [[maybe_unused]] const int ignored = ::fchdir(m_previousFolder);
        ::close(m_previousFolder);
    }
}

}  // namespace tavrel::testing
