/*
 * Changes the process environment with setenv and unsetenv; an empty text stays set, unlike
 * nullopt.
 */
#include <stdlib.h>

#include "scoped_env.h"

namespace tavrel::testing {

void SetEnv(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

}  // namespace tavrel::testing
