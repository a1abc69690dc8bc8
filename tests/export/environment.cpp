#include "environment.h"

#include <cstdlib>

namespace tavrel::testing {

std::optional<std::string> GetEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

ScopedEnvironment::~ScopedEnvironment() {
    for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved) {
        SetEnvironment(saved->first, saved->second);
    }
}

void ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
    m_saved.emplace_back(name, GetEnvironment(name));
    SetEnvironment(name, value);
}

}  // namespace tavrel::testing
