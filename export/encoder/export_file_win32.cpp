// CreateFileA, then GetFileType: only a disk file is taken (no pipe, no console, no device such
// as NUL or COM1), and it is emptied only once it is known to be one. OPEN_ALWAYS tells whether
// the file was there before.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "export_file.h"

namespace tavrel {

namespace {

constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The handle's file, or nothing for a handle that is no disk file.
bool IdentityOf(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) != FILE_TYPE_DISK ||
        GetFileInformationByHandle(handle, &information) == 0 ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    identity.volume = information.dwVolumeSerialNumber;
    identity.index =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return true;
}

bool IsFile(HANDLE handle, const FileIdentity& identity) {
    FileIdentity found;
    return IdentityOf(handle, found) && found == identity;
}

// Opens the file at `path` as it is (a link there is not followed), never making one.
HANDLE OpenExisting(const char* path, DWORD access, DWORD share) {
    return CreateFileA(path, access, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

OpenedExportFile OpenExportFile(const char* path) {
    const HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, kShareReadWrite, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    OpenedExportFile opened;
    opened.created = GetLastError() != ERROR_ALREADY_EXISTS;
    const bool diskFile = IdentityOf(handle, opened.identity);
    if (!diskFile || SetEndOfFile(handle) == 0) {
        CloseHandle(handle);
        if (diskFile && opened.created) {
            RemoveExportFile(path, opened.identity);  // made a moment ago, nothing in it
        }
        return {};
    }
    // From here the descriptor owns the handle, and the stream the descriptor.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return {};
    }
    opened.stream = _fdopen(fd, "wb+");
    if (opened.stream == nullptr) {
        _close(fd);
        return {};
    }
    return opened;
}

bool RemoveExportFile(const char* path, const FileIdentity& identity) {
    // Marked for deletion through a handle on the very file, which goes when the handle closes.
    const HANDLE handle = OpenExisting(path, DELETE, kShareReadWrite | FILE_SHARE_DELETE);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    const bool removed = IsFile(handle, identity) &&
                         SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                                    sizeof disposition) != 0;
    CloseHandle(handle);
    return removed;
}

}  // namespace tavrel
