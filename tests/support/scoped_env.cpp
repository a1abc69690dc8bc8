/*
 * Set saves the current value before it changes the variable, and the destructor writes the saved
 * values back.
 */
#include "scoped_env.h"

#include <cstdlib>

namespace tavrel::testing {

std::optional<std::string> GetEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

ScopedEnv::~ScopedEnv() {
    // Backwards, so that a variable changed from A to B to C gets B, then A.
    for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved) {
        SetEnv(saved->first, saved->second);
    }
}

void ScopedEnv::Set(const std::string& name, const std::optional<std::string>& value) {
    m_saved.emplace_back(name, GetEnv(name));
    SetEnv(name, value);
}

}  // namespace tavrel::testing
