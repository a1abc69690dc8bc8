// How much stack the calling thread has, for the parser's and the interpreter's budgets.
#pragma once

#include <cstddef>

namespace tavrel::script {

// The size of the calling thread's stack, as far as a script may use it.
std::size_t StackSize();

}  // namespace tavrel::script
