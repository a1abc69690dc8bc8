// How values convert: to numbers of VBScript's subtypes, to whole numbers, to text and to truth.
// The operators and the built-in functions share them.
#pragma once

#include <string>

#include "script_value.h"

namespace tavrel::script {

// A computation on values that failed: VBScript's error number, and which operand it is about.
struct ValueError {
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

    static Number Whole(Kind kind, long long value);
    static Number Real(double value);
    double AsDouble() const { return kind == Kind::Double ? real : static_cast<double>(whole); }
};

// An integer of the rank `rank`, or of the next wider subtype that holds it.
Number Fit(Number::Kind rank, long long value);

// The number a value stands for: false for objects, Null, text that is not a number and other
// subtypes.
bool ToNumber(const Value& value, Number& number);
// The Integer or Long that a number is rounded to (half to even, as VBScript rounds); throws
// ValueError 6 when it is beyond a Long.
Number ToWhole(const Number& number);
// A whole number taken by a built-in (WScript.Quit and Sleep, an argument's index, Err.Raise):
// false when the value is no number; throws ValueError 6 beyond a Long.
bool ToWholeNumber(const Value& value, long long& whole);
// The value of a number, of its kind.
Value ValueOf(const Number& number);

// What a condition makes of a value: Null is false, "True" and "False" (in any case) are what
// they say, numbers are true unless zero. False when the value has no truth (a type mismatch).
bool ToTruth(const Value& value, bool& truth);

// Text of a value that is not an object: numbers as the platform writes them, booleans as
// "True"/"False" when `alphaBool` (concatenation, CStr) and "-1"/"0" otherwise (Echo). Empty and
// Null give "" and "Null". Returns false for objects and other types.
bool TextOf(const Value& value, bool alphaBool, std::string& text);
// The same in UTF-16.
bool TextOf(const Value& value, bool alphaBool, std::u16string& text);

}  // namespace tavrel::script
