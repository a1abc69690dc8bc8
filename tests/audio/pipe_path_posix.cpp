#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "fifo.h"
#include "pipe_path.h"

namespace tavrel::testing {

PipePath::PipePath(const std::string& folder, bool otherEnd) : m_path(folder + "/pipe") {
    m_made = MakeFifo(m_path);
    if (m_made && otherEnd) {
        // Read and write: holds both ends, so that no open of the path waits.
        m_end = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        m_made = m_end >= 0;
    }
}

PipePath::~PipePath() {
    if (m_end >= 0) {
        ::close(static_cast<int>(m_end));
    }
    ::unlink(m_path.c_str());
}

std::size_t PipePath::Waiting() const {
    int count = 0;
    if (m_end < 0 || ::ioctl(static_cast<int>(m_end), FIONREAD, &count) != 0 || count < 0) {
        return 0;
    }
    return static_cast<std::size_t>(count);
}

}  // namespace tavrel::testing
