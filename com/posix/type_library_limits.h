// Limits shared by the type library runtime and the generator that fills its tables.
#pragma once

#include <cstddef>

namespace tavrel::com {

// The most parameters one method may have; the generator refuses more.
inline constexpr std::size_t kMaxParameters = 8;

}  // namespace tavrel::com
