// Names are compared without regard to case, as the language compares them.
#pragma once

#include <string>
#include <string_view>

namespace tavrel::script {

// The text in lower case; only ASCII letters change.
std::string Lower(std::string_view name);

}  // namespace tavrel::script
