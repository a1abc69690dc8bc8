// Environment variables changed for a scope: what was there comes back, last change first,
// when the object goes.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::testing {

// The variable's value, or nullopt when it is not set.
std::optional<std::string> GetEnv(const std::string& name);

class ScopedEnv final {
  public:
    ScopedEnv() = default;
    // Sets `name` to `value`; nullopt (or a null text) removes it.
    ScopedEnv(const std::string& name, const std::optional<std::string>& value) {
        Set(name, value);
    }
    ScopedEnv(const std::string& name, const char* value) { Set(name, value); }
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void Set(const std::string& name, const std::optional<std::string>& value);
    void Set(const std::string& name, const char* value) {
        Set(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Sets or (with nullopt) removes a variable of this process, the platform's way.
void SetEnv(const std::string& name, const std::optional<std::string>& value);

}  // namespace tavrel::testing
