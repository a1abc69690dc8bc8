#include <cstdlib>

#include "scoped_env.h"

namespace tavrel::testing {

// An empty value removes the variable on Windows: an empty variable cannot be set.
void SetEnv(const std::string& name, const std::optional<std::string>& value) {
    _putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace tavrel::testing
