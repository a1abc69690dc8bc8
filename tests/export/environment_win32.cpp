#include <cstdlib>

#include "environment.h"

namespace tavrel::testing {

// An empty value removes the variable on Windows; the spy treats both alike.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    _putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace tavrel::testing
