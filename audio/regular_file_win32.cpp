// CreateFileA, then GetFileType: only a disk file is taken (no named pipe, console or device
// such as NUL or COM1), and it is emptied only once it is known to be one. A folder does not open
// without backup semantics.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "regular_file.h"

namespace tavrel {
namespace {

// The handle as a stream; the handle is closed when that fails.
std::FILE* StreamOfHandle(HANDLE handle, int flags, const char* mode) {
    // From here the descriptor owns the handle, and the stream the descriptor.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (file == nullptr) {
        _close(fd);
    }
    return file;
}

}  // namespace

std::FILE* OpenRegularFileForRead(const std::string& path, std::uint64_t& size) {
    const HANDLE handle =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    LARGE_INTEGER length{};
    if (GetFileType(handle) != FILE_TYPE_DISK || GetFileSizeEx(handle, &length) == 0 ||
        length.QuadPart < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    return StreamOfHandle(handle, _O_RDONLY, "rb");
}

std::FILE* CreateRegularFile(const std::string& path) {
    const HANDLE handle =
        CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    BY_HANDLE_FILE_INFORMATION information{};
    // A hidden or system file is refused, as creating over it ("wb") is.
    const bool refused = GetFileType(handle) != FILE_TYPE_DISK ||
                         GetFileInformationByHandle(handle, &information) == 0 ||
                         (existed && (information.dwFileAttributes &
                                      (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0);
    if (refused || SetEndOfFile(handle) == 0) {
        CloseHandle(handle);
        return nullptr;
    }
    return StreamOfHandle(handle, _O_WRONLY, "wb");
}

}  // namespace tavrel
