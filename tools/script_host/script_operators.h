// VBScript's operators on values, computed on the values' own subtypes: Integer arithmetic that
// overflows becomes Long and Long arithmetic Double; text takes part as VBScript converts it. And
// the numeric conversions that the built-in functions share with them.
#pragma once

#include <string>

#include "script_value.h"

namespace tavrel::script {

// A failed operation: VBScript's error number, and which operand it is about.
struct OperatorError {
    enum class Operand { Whole, Left, Right };
    int number;
    Operand operand = Operand::Whole;
};

// A number as arithmetic sees it: Empty and Boolean count as Integer, text as Double.
struct Number {
    enum class Kind { Integer, Long, Double };
    Kind kind = Kind::Integer;
    long long whole = 0;  // Integer and Long
    double real = 0;      // Double
    double AsDouble() const { return kind == Kind::Double ? real : static_cast<double>(whole); }
};

// The number a value stands for: false for objects, Null, text that is not a number and other
// subtypes.
bool ToNumber(const Value& value, Number& number);
// The Integer or Long that a number is rounded to (half to even, as VBScript rounds); throws
// OperatorError 6 when it is beyond a Long.
Number ToWhole(const Number& number);
// The value of a number, of its kind.
Value ValueOf(const Number& number);

// op: one of ^ * / \ mod + - & = <> < > <= >= and or xor. Objects are to be replaced by their
// default values first. A constant operand (a literal) makes text compared with it a number, as
// VBScript compares `x = 1` when x holds "1".
Value BinaryOperation(const std::string& op, Value left, const Value& right, bool leftConstant,
                      bool rightConstant);
// op: - + not.
Value UnaryOperation(const std::string& op, const Value& operand);

}  // namespace tavrel::script
