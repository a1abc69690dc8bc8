// CreateFileA, then GetFileType: only a disk file is taken (no pipe, no console, no device such
// as NUL or COM1), and it is emptied only once it is known to be one.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "export_file.h"

namespace tavrel {

std::FILE* OpenExportFile(const char* path) {
    const HANDLE handle =
        CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK || SetEndOfFile(handle) == 0) {
        CloseHandle(handle);
        return nullptr;
    }
    // From here the descriptor owns the handle, and the stream the descriptor.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb+");
    if (file == nullptr) {
        _close(fd);
    }
    return file;
}

}  // namespace tavrel
