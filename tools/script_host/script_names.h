// Names are compared without regard to case, as the language compares them.
#pragma once

#include <string>
#include <string_view>

namespace tavrel::script {

// The name in lower case (ASCII letters only, as names are ASCII).
std::string Lower(std::string_view name);

}  // namespace tavrel::script
