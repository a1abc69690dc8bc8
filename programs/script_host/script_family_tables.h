// The built-in functions of each family, for the one lookup of script_builtins.cpp.
#pragma once

#include <span>

#include "script_builtins.h"

namespace tavrel::script {

std::span<const BuiltinFunction> StringFunctions();  // script_string_builtins.cpp
std::span<const BuiltinFunction> NumberFunctions();  // script_number_builtins.cpp
std::span<const BuiltinFunction> DateFunctions();    // script_date_builtins.cpp
std::span<const BuiltinFunction> FormatFunctions();  // script_format_builtins.cpp
std::span<const BuiltinFunction> DialogFunctions();  // script_user_dialogs.cpp

}  // namespace tavrel::script
