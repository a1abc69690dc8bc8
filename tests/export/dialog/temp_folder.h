// The dialog tests' temporary folder: the shared one, with files of every kind in it.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fifo.h"
#include "temp_dir.h"

namespace tavrel::testing {

// The shared temporary folder, with the kinds of file the dialog's path rules meet.
class TempFolder final : public TempDir {
  public:
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Creates a file with some content, so that a replaced file can be told apart.
    std::string AddFile(const std::string& name) const {
        const std::string path = *this / name;
        std::ofstream(path) << "old";
        return path;
    }
    // Creates a named pipe; empty when that failed.
    std::string AddFifo(const std::string& name) const {
        const std::string path = *this / name;
        return MakeFifo(path) ? path : std::string();
    }
    // Creates a socket file (bound, then closed: the file stays); empty when that failed.
    std::string AddSocket(const std::string& name) const {
        const std::string path = *this / name;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) {
            return {};
        }
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        return bound ? path : std::string();
    }
    bool IsEmpty() const { return std::filesystem::is_empty(path_); }

  private:
    std::string path_ = path().string();
};

}  // namespace tavrel::testing
