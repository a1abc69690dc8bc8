// VBScript's operators on values, computed on the values' own subtypes: Integer arithmetic that
// overflows becomes Long and Long arithmetic Double; text takes part as VBScript converts it.
// Failures throw ValueError (script_conversions.h).
#pragma once

#include "script_conversions.h"
#include "script_operator_kinds.h"
#include "script_value.h"

namespace tavrel::script {

// Objects are to be replaced by their default values first. A constant operand (a literal)
// makes text compared with it a number, as VBScript compares `x = 1` when x holds "1".
Value BinaryOperation(BinaryOperator op, Value left, const Value& right, bool leftConstant,
                      bool rightConstant);
Value UnaryOperation(UnaryOperator op, const Value& operand);

}  // namespace tavrel::script
