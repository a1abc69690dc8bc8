// Environment variables for the spy encoder, set for the test's lifetime.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrel::testing {

// Sets (or with nullopt removes) a variable of this process.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);
std::optional<std::string> GetEnvironment(const std::string& name);

// Restores the variables it was asked to change when it goes.
class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const std::string& name, const std::optional<std::string>& value);

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace tavrel::testing
