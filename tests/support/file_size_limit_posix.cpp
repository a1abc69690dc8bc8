/*
 * Lowers the soft limit only. The hard limit stays, which is what allows an unprivileged process
 * to raise the soft one again afterwards.
 */
#include <sys/resource.h>

#include <csignal>

#include "file_size_limit.h"

namespace tavrel::testing {

// Only async-signal-safe calls: a forked child sets its limit with this.
ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return;
    }
    m_previous = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    // Ignored before the limit drops, so no write in between can raise the signal with its default
    // action, which ends the process.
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
