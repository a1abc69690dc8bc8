// The superuser reads and searches any file whatever its mode. While a FilePermissionsApply
// lives, the calling thread (and only it) lacks that power, so a file's mode applies to it as to
// anyone else: a file of mode 0000 then cannot be opened. For an ordinary user it does nothing.
#pragma once

#include <linux/capability.h>

namespace tavrel::testing {

class FilePermissionsApply {
  public:
    FilePermissionsApply();
    ~FilePermissionsApply();
    FilePermissionsApply(const FilePermissionsApply&) = delete;
    FilePermissionsApply& operator=(const FilePermissionsApply&) = delete;

  private:
    __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3] = {};
    bool m_dropped = false;
};

}  // namespace tavrel::testing
