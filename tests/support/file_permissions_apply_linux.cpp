/*
 * Clears two capabilities from the calling thread's effective set and puts the saved sets back on
 * destruction. Both must happen on the same thread, as the raw calls touch no other.
 */
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "file_permissions_apply.h"

namespace tavrel::testing {
namespace {

// The raw calls: they change the calling thread's capabilities only.
bool GetCapabilities(__user_cap_data_struct* data) {
    // Version 3 passes the sets as two 32-bit words, hence the arrays; pid 0 means the calling
    // thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool SetCapabilities(const __user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

FilePermissionsApply::FilePermissionsApply() {
    if (!GetCapabilities(m_saved)) {
        throw std::runtime_error("capget failed");
    }
    __user_cap_data_struct without[_LINUX_CAPABILITY_U32S_3];
    std::memcpy(without, m_saved, sizeof without);
    // Both are below 32: in the first word.
    without[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    // Neither capability was in effect, so there is nothing to drop or restore.
    if (std::memcmp(without, m_saved, sizeof without) == 0) {
        return;
    }
    if (!SetCapabilities(without)) {
        throw std::runtime_error("capset failed");
    }
    // Only the effective set was lowered; the permitted set is what lets the destructor raise it
    // again.
    m_dropped = true;
}

FilePermissionsApply::~FilePermissionsApply() {
    if (m_dropped) {
        SetCapabilities(m_saved);  // still permitted: raised again
    }
}

}  // namespace tavrel::testing
