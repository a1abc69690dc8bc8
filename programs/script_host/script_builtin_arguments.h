// How the built-in functions take their arguments: by position, optional ones left out or
// missing, objects replaced by their default values, and VBScript's errors for the rest.
#pragma once

#include <string>

#include "script_builtins.h"
#include "script_conversions.h"
#include "script_errors.h"

namespace tavrel::script {

// The argument at `index` was given and not left out.
bool Given(const FunctionCall& call, std::size_t index);
// The argument as a plain value: an object's default value. Missing where not given.
Value PlainArgument(const FunctionCall& call, std::size_t index);
bool IsNullArgument(const FunctionCall& call, std::size_t index);
// Text, number and whole number of an argument: Null is error 94, other values without one 13.
std::u16string TextArgument(const FunctionCall& call, std::size_t index);
double NumberArgument(const FunctionCall& call, std::size_t index);
long long WholeArgument(const FunctionCall& call, std::size_t index);
// An optional whole number: `fallback` where it is not given.
long long WholeArgument(const FunctionCall& call, std::size_t index, long long fallback);
// The text comparison an argument asks for: 1 (vbTextCompare) compares without case.
bool TextCompareArgument(const FunctionCall& call, std::size_t index);

// A runtime error about the function call.
RuntimeError CallError(const FunctionCall& call, int number);

// Text without regard to case, as vbTextCompare compares it.
std::u16string FoldCase(std::u16string_view text);

}  // namespace tavrel::script
