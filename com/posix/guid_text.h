// GUIDs as registry text: braces, hyphens, upper-case hexadecimal digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "com_base.h"

namespace tavrel::com {

std::string GuidToString(const GUID& guid);
// Accepts either case; nothing but the 38 characters of the braced form.
std::optional<GUID> GuidFromString(std::string_view text);

}  // namespace tavrel::com
