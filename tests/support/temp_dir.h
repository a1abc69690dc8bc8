// A fresh folder under the system's temporary folder for one test, removed with everything in
// it afterwards. Its path is the real one (no link in it), as the current folder reports it.
#pragma once

#include <filesystem>
#include <string>

namespace tavrel::testing {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
};

}  // namespace tavrel::testing
