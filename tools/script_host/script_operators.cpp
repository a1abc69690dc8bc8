#include "script_operators.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace tavrel::script {
namespace {

using Kind = Number::Kind;
using Operand = OperatorError::Operand;

constexpr long long kIntegerMin = std::numeric_limits<std::int16_t>::min();
constexpr long long kIntegerMax = std::numeric_limits<std::int16_t>::max();
constexpr long long kLongMin = std::numeric_limits<std::int32_t>::min();
constexpr long long kLongMax = std::numeric_limits<std::int32_t>::max();

Number Whole(Kind kind, long long value) {
    Number number;
    number.kind = kind;
    number.whole = value;
    return number;
}

Number Real(double value) {
    Number number;
    number.kind = Kind::Double;
    number.real = value;
    return number;
}

// An integer result of the rank of its operands, or the next wider subtype that holds it.
Number Fit(Kind rank, long long value) {
    if (rank == Kind::Integer && value >= kIntegerMin && value <= kIntegerMax) {
        return Whole(Kind::Integer, value);
    }
    if (value >= kLongMin && value <= kLongMax) {
        return Whole(Kind::Long, value);
    }
    return Real(static_cast<double>(value));
}

Kind Wider(Kind a, Kind b) {
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

// Text as a Double: decimal notation with optional blanks around it, as the platform reads it.
bool NumberFromText(std::u16string_view text, Number& number) {
    const std::size_t start = text.find_first_not_of(u" \t");
    if (start == std::u16string_view::npos) {
        return false;
    }
    const std::size_t end = text.find_last_not_of(u" \t");
    std::string ascii;
    for (const char16_t c : text.substr(start, end - start + 1)) {
        // Decimal notation only (strtod would also take hexadecimal, "inf" and "nan").
        if (std::u16string_view(u"0123456789+-.eE").find(c) == std::u16string_view::npos) {
            return false;
        }
        ascii += static_cast<char>(c);
    }
    char* stop = nullptr;
    const double value = std::strtod(ascii.c_str(), &stop);
    if (stop == ascii.c_str() || *stop != '\0' || !std::isfinite(value)) {
        return false;
    }
    number = Real(value);
    return true;
}

Number NumberOf(const Value& value, Operand which) {
    Number number;
    if (!ToNumber(value, number)) {
        throw OperatorError{13, which};
    }
    return number;
}

Value Checked(double result) {
    if (!std::isfinite(result)) {
        throw OperatorError{6};
    }
    return Value::Double(result);
}

Value Arithmetic(const std::string& op, const Number& a, const Number& b) {
    if (op == "+" || op == "-" || op == "*") {
        if (a.kind != Kind::Double && b.kind != Kind::Double) {
            // Both fit a Long, so the result fits a long long.
            const long long result = op == "+"   ? a.whole + b.whole
                                     : op == "-" ? a.whole - b.whole
                                                 : a.whole * b.whole;
            return ValueOf(Fit(Wider(a.kind, b.kind), result));
        }
        const double x = a.AsDouble();
        const double y = b.AsDouble();
        return Checked(op == "+" ? x + y : op == "-" ? x - y : x * y);
    }
    if (op == "/") {
        if (b.AsDouble() == 0) {
            throw OperatorError{a.AsDouble() == 0 ? 6 : 11};
        }
        return Checked(a.AsDouble() / b.AsDouble());
    }
    if (op == "\\" || op == "mod") {
        const Number x = ToWhole(a);
        const Number y = ToWhole(b);
        if (y.whole == 0) {
            throw OperatorError{11};
        }
        const Kind rank = Wider(x.kind, y.kind);
        if (op == "mod") {
            return ValueOf(Whole(rank, x.whole % y.whole));  // the sign of the dividend
        }
        const Number quotient = Fit(rank, x.whole / y.whole);
        if (quotient.kind == Kind::Double) {
            throw OperatorError{6};  // the Long -2147483648 \ -1
        }
        return ValueOf(quotient);
    }
    // ^
    const double x = a.AsDouble();
    const double y = b.AsDouble();
    const double result = std::pow(x, y);
    if (std::isnan(result) || (x == 0 && y < 0)) {
        throw OperatorError{5};
    }
    return Checked(result);
}

bool IsTrue(const Value& value) {
    Number number;
    return ToNumber(value, number) && number.AsDouble() != 0;
}

bool IsAllOnes(const Value& value) {
    Number number;
    return ToNumber(value, number) && number.kind != Kind::Double && number.whole == -1;
}

Value Logic(const std::string& op, const Value& left, const Value& right) {
    const bool leftNull = left.Type() == VT_NULL;
    if (leftNull || right.Type() == VT_NULL) {
        // Null is unknown: it decides nothing unless the other operand does.
        const Value& other = leftNull ? right : left;
        if (other.Type() == VT_NULL || op == "xor") {
            return Value::Null();
        }
        if (op == "and") {
            Number number;
            if (!ToNumber(other, number)) {
                throw OperatorError{13, leftNull ? Operand::Right : Operand::Left};
            }
            return IsTrue(other) ? Value::Null() : other;
        }
        return IsAllOnes(other) ? other : Value::Null();
    }
    if (left.Type() == VT_BOOL && right.Type() == VT_BOOL) {
        const bool x = left.Variant().boolVal != VARIANT_FALSE;
        const bool y = right.Variant().boolVal != VARIANT_FALSE;
        return Value::Boolean(op == "and" ? (x && y) : op == "or" ? (x || y) : (x != y));
    }
    const Number x = ToWhole(NumberOf(left, Operand::Left));
    const Number y = ToWhole(NumberOf(right, Operand::Right));
    const long long result = op == "and"  ? (x.whole & y.whole)
                             : op == "or" ? (x.whole | y.whole)
                                          : (x.whole ^ y.whole);
    return ValueOf(Whole(Wider(x.kind, y.kind), result));
}

int Order(double x, double y) {
    return x < y ? -1 : x > y ? 1 : 0;
}

int NumericOrder(const Number& a, const Number& b) {
    if (a.kind != Kind::Double && b.kind != Kind::Double) {
        return a.whole < b.whole ? -1 : a.whole > b.whole ? 1 : 0;
    }
    return Order(a.AsDouble(), b.AsDouble());
}

int TextOrder(std::u16string_view a, std::u16string_view b) {
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

Value Comparison(const std::string& op, const Value& left, const Value& right, bool leftConstant,
                 bool rightConstant) {
    if (left.Type() == VT_NULL || right.Type() == VT_NULL) {
        return Value::Null();
    }
    int order = 0;
    if (left.IsText() && right.IsText()) {
        order = TextOrder(left.TextView(), right.TextView());
    } else if (left.IsText() && right.Type() == VT_EMPTY) {
        order = TextOrder(left.TextView(), u"");
    } else if (left.Type() == VT_EMPTY && right.IsText()) {
        order = TextOrder(u"", right.TextView());
    } else if (left.IsText() || right.IsText()) {
        const bool textLeft = left.IsText();
        const Value& number = textLeft ? right : left;
        Number value = NumberOf(number, textLeft ? Operand::Right : Operand::Left);
        if (leftConstant || rightConstant) {
            // Against a literal the text is read as a number.
            Number text =
                NumberOf(textLeft ? left : right, textLeft ? Operand::Left : Operand::Right);
            order = textLeft ? NumericOrder(text, value) : NumericOrder(value, text);
        } else {
            order = textLeft ? 1 : -1;  // a number is less than any text
        }
    } else {
        order = NumericOrder(NumberOf(left, Operand::Left), NumberOf(right, Operand::Right));
    }
    if (op == "=") {
        return Value::Boolean(order == 0);
    }
    if (op == "<>") {
        return Value::Boolean(order != 0);
    }
    if (op == "<") {
        return Value::Boolean(order < 0);
    }
    if (op == ">") {
        return Value::Boolean(order > 0);
    }
    if (op == "<=") {
        return Value::Boolean(order <= 0);
    }
    return Value::Boolean(order >= 0);
}

Value Concatenation(Value left, const Value& right) {
    if (left.Type() == VT_NULL && right.Type() == VT_NULL) {
        return Value::Null();
    }
    if (!left.IsText()) {
        std::u16string text;
        if (left.Type() != VT_NULL && !TextOf(left, true, text)) {
            throw OperatorError{13, Operand::Left};
        }
        left = Value::Text(text);
    }
    if (right.IsText()) {
        return Value::Concatenate(std::move(left), right.TextView());
    }
    std::u16string text;
    if (right.Type() != VT_NULL && !TextOf(right, true, text)) {
        throw OperatorError{13, Operand::Right};
    }
    return Value::Concatenate(std::move(left), text);
}

}  // namespace

bool ToNumber(const Value& value, Number& number) {
    const VARIANT& v = value.Variant();
    switch (value.Type()) {
        case VT_EMPTY:
            number = Whole(Kind::Integer, 0);
            return true;
        case VT_BOOL:
            number = Whole(Kind::Integer, v.boolVal != VARIANT_FALSE ? -1 : 0);
            return true;
        case VT_I1:
            number = Whole(Kind::Integer, v.cVal);
            return true;
        case VT_UI1:
            number = Whole(Kind::Integer, v.bVal);
            return true;
        case VT_I2:
            number = Whole(Kind::Integer, v.iVal);
            return true;
        case VT_UI2:
            number = Whole(Kind::Long, v.uiVal);
            return true;
        case VT_I4:
            number = Whole(Kind::Long, v.lVal);
            return true;
        case VT_INT:
            number = Whole(Kind::Long, v.intVal);
            return true;
        case VT_UI4:
            number = Fit(Kind::Long, static_cast<long long>(v.ulVal));
            return true;
        case VT_UINT:
            number = Fit(Kind::Long, static_cast<long long>(v.uintVal));
            return true;
        case VT_I8:
            number = v.llVal >= kLongMin && v.llVal <= kLongMax
                         ? Whole(Kind::Long, v.llVal)
                         : Real(static_cast<double>(v.llVal));
            return true;
        case VT_UI8:
            number = v.ullVal <= static_cast<ULONGLONG>(kLongMax)
                         ? Whole(Kind::Long, static_cast<long long>(v.ullVal))
                         : Real(static_cast<double>(v.ullVal));
            return true;
        case VT_R4:
            number = Real(v.fltVal);
            return true;
        case VT_R8:
        case VT_DATE:
            number = Real(v.dblVal);
            return true;
        case VT_CY:
            number = Real(static_cast<double>(v.cyVal.int64) / 10000.0);
            return true;
        case VT_BSTR:
            return NumberFromText(value.TextView(), number);
        default:
            return false;
    }
}

Number ToWhole(const Number& number) {
    if (number.kind != Kind::Double) {
        return number;
    }
    const double rounded = std::nearbyint(number.real);  // half to even in the default mode
    if (!(rounded >= static_cast<double>(kLongMin) && rounded <= static_cast<double>(kLongMax))) {
        throw OperatorError{6};
    }
    return Whole(Kind::Long, static_cast<long long>(rounded));
}

Value ValueOf(const Number& number) {
    switch (number.kind) {
        case Kind::Integer:
            return Value::Integer(static_cast<SHORT>(number.whole));
        case Kind::Long:
            return Value::Long(static_cast<LONG>(number.whole));
        case Kind::Double:
            break;
    }
    return Value::Double(number.real);
}

Value BinaryOperation(const std::string& op, Value left, const Value& right, bool leftConstant,
                      bool rightConstant) {
    if (op == "&") {
        return Concatenation(std::move(left), right);
    }
    if (op == "and" || op == "or" || op == "xor") {
        return Logic(op, left, right);
    }
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
        return Comparison(op, left, right, leftConstant, rightConstant);
    }
    if (left.Type() == VT_NULL || right.Type() == VT_NULL) {
        return Value::Null();
    }
    if (op == "+") {
        // + joins text with text, and Empty with text gives the text.
        if (left.IsText() && (right.IsText() || right.Type() == VT_EMPTY)) {
            return Value::Concatenate(std::move(left), right.TextView());
        }
        if (left.Type() == VT_EMPTY && right.IsText()) {
            return right;
        }
    }
    return Arithmetic(op, NumberOf(left, Operand::Left), NumberOf(right, Operand::Right));
}

Value UnaryOperation(const std::string& op, const Value& operand) {
    if (operand.Type() == VT_NULL) {
        return Value::Null();
    }
    if (op == "not" && operand.Type() == VT_BOOL) {
        return Value::Boolean(operand.Variant().boolVal == VARIANT_FALSE);
    }
    const Number number = NumberOf(operand, Operand::Left);
    if (op == "not") {
        const Number whole = ToWhole(number);
        return ValueOf(Whole(whole.kind, ~whole.whole));
    }
    if (op == "-") {
        return number.kind == Kind::Double ? Value::Double(-number.real)
                                           : ValueOf(Fit(number.kind, -number.whole));
    }
    return ValueOf(number);
}

}  // namespace tavrel::script
