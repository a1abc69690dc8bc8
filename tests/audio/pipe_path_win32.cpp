#include <windows.h>

#include <atomic>

#include "pipe_path.h"

namespace tavrel::testing {
namespace {

std::atomic<int> g_pipes{0};

}  // namespace

PipePath::PipePath(const std::string& /*folder*/, bool otherEnd)
    : m_path("\\\\.\\pipe\\tavrel-wave-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(g_pipes++)) {
    if (!otherEnd) {
        m_made = true;  // a pipe nobody serves: the name names nothing
        return;
    }
    const HANDLE server = CreateNamedPipeA(m_path.c_str(), PIPE_ACCESS_DUPLEX,
                                           PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                           PIPE_UNLIMITED_INSTANCES, 65536, 65536, 0, nullptr);
    m_made = server != INVALID_HANDLE_VALUE;
    if (m_made) {
        m_end = reinterpret_cast<long long>(server);
    }
}

PipePath::~PipePath() {
    if (m_end >= 0) {
        CloseHandle(reinterpret_cast<HANDLE>(m_end));
    }
}

std::size_t PipePath::Waiting() const {
    DWORD available = 0;
    if (m_end < 0 || PeekNamedPipe(reinterpret_cast<HANDLE>(m_end), nullptr, 0, nullptr, &available,
                                   nullptr) == 0) {
        return 0;
    }
    return available;
}

}  // namespace tavrel::testing
