// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tavrel::testing {

class TempFolder final {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrel-dialog-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            // The real path, as the current folder reports it.
            path_ = std::filesystem::canonical(pattern).string();
        }
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Creates a file with some content, so that a replaced file can be told apart.
    std::string AddFile(const std::string& name) const {
        const std::string path = *this / name;
        std::ofstream(path) << "old";
        return path;
    }
    bool IsEmpty() const { return std::filesystem::is_empty(path_); }

  private:
    std::string path_;
};

}  // namespace tavrel::testing
