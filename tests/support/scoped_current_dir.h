// The current directory changed for a scope: the one before comes back when the object goes.
#pragma once

#include <filesystem>

namespace tavrel::testing {

class ScopedCurrentDir final {
  public:
    explicit ScopedCurrentDir(const std::filesystem::path& folder)
        : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentDir() { std::filesystem::current_path(m_saved); }
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

  private:
    std::filesystem::path m_saved;
};

}  // namespace tavrel::testing
