// How much stack the calling thread has, for the parser's and the interpreter's budgets.
#pragma once

#include <cstddef>

namespace tavrel::script {

// The size of the calling thread's stack, as far as a script may use it.
std::size_t StackSize();
// The part of it below `here` (a frame of the calling thread): what calls from there may use,
// without what the thread's start and its thread-local storage took above.
std::size_t StackRoomBelow(const void* here);

}  // namespace tavrel::script
