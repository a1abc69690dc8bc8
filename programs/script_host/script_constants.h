// The language's named constants: vbCrLf, vbTextCompare, vbString, vbSunday, vbOKOnly, ...
#pragma once

#include <string_view>

#include "script_value.h"

namespace tavrel::script {

// The constant of that name in any case; false when there is none.
bool FindConstant(std::string_view name, Value& value);

}  // namespace tavrel::script
