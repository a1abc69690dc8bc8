#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "special_files.h"

namespace tavrel::testing {

bool MakeFifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

const char* NullDevicePath() {
    return "/dev/null";
}

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return;
    }
    m_previous = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!m_active) {
        ::signal(SIGXFSZ, m_previousHandler);
    }
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    if (m_active) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(m_previous);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, m_previousHandler);
    }
}

}  // namespace tavrel::testing
