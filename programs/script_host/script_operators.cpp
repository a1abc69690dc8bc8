#include "script_operators.h"

#include <cmath>

namespace tavrel::script {
namespace {

using Kind = Number::Kind;
using Operand = ValueError::Operand;

Kind Wider(Kind a, Kind b) {
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

Number NumberOf(const Value& value, Operand which) {
    Number number;
    if (!ToNumber(value, number)) {
        throw ValueError{13, which};
    }
    return number;
}

// Both operands as numbers; when neither is one, the error is about the left.
struct Operands {
    Operands(const Value& left, const Value& right)
        : a(NumberOf(left, Operand::Left)), b(NumberOf(right, Operand::Right)) {}
    Number a;
    Number b;
};

Value Checked(double result) {
    if (!std::isfinite(result)) {
        throw ValueError{6};
    }
    return Value::Double(result);
}

// + - *: exact on whole numbers, widening as the result needs.
Value Sum(BinaryOperator op, const Number& a, const Number& b) {
    if (a.kind != Kind::Double && b.kind != Kind::Double) {
        // Both fit a Long, so the result fits a long long.
        const long long result = op == BinaryOperator::Add        ? a.whole + b.whole
                                 : op == BinaryOperator::Subtract ? a.whole - b.whole
                                                                  : a.whole * b.whole;
        return ValueOf(Fit(Wider(a.kind, b.kind), result));
    }
    const double x = a.AsDouble();
    const double y = b.AsDouble();
    return Checked(op == BinaryOperator::Add        ? x + y
                   : op == BinaryOperator::Subtract ? x - y
                                                    : x * y);
}

Value Quotient(const Number& a, const Number& b) {
    if (b.AsDouble() == 0) {
        throw ValueError{a.AsDouble() == 0 ? 6 : 11};
    }
    return Checked(a.AsDouble() / b.AsDouble());
}

// \ and Mod: on the operands rounded to whole numbers.
Value WholeDivision(BinaryOperator op, const Number& a, const Number& b) {
    const Number x = ToWhole(a);
    const Number y = ToWhole(b);
    if (y.whole == 0) {
        throw ValueError{11};
    }
    const Kind rank = Wider(x.kind, y.kind);
    if (op == BinaryOperator::Modulo) {
        return ValueOf(Number::Whole(rank, x.whole % y.whole));  // the sign of the dividend
    }
    const Number quotient = Fit(rank, x.whole / y.whole);
    if (quotient.kind == Kind::Double) {
        throw ValueError{6};  // the Long -2147483648 \ -1
    }
    return ValueOf(quotient);
}

Value Power(const Number& a, const Number& b) {
    const double x = a.AsDouble();
    const double y = b.AsDouble();
    const double result = std::pow(x, y);
    if (std::isnan(result) || (x == 0 && y < 0)) {
        throw ValueError{5};
    }
    return Checked(result);
}

Value Arithmetic(BinaryOperator op, const Number& a, const Number& b) {
    switch (op) {
        case BinaryOperator::Divide:
            return Quotient(a, b);
        case BinaryOperator::IntegerDivide:
        case BinaryOperator::Modulo:
            return WholeDivision(op, a, b);
        case BinaryOperator::Power:
            return Power(a, b);
        default:
            return Sum(op, a, b);
    }
}

// What an operation with Null gives. Null decides nothing: And with a zero is that zero, Or with
// anything but zero is that value, Imp is (Not x) Or y with the same rule (False Imp Null and
// Null Imp True are True, 5 Imp Null is Not 5); else, and always for Xor and Eqv, the result is
// Null. A result keeps the other operand's subtype, Empty being the Integer 0.
Value LogicWithNull(BinaryOperator op, const Value& left, const Value& right) {
    const bool leftNull = left.Type() == VT_NULL;
    const Value& other = leftNull ? right : left;
    if (other.Type() == VT_NULL) {
        return Value::Null();
    }
    const Number number = ToWhole(NumberOf(other, leftNull ? Operand::Right : Operand::Left));
    long long result = number.whole;
    switch (op) {
        case BinaryOperator::And:
            if (result != 0) {
                return Value::Null();
            }
            break;
        case BinaryOperator::Imp:
            if (!leftNull) {
                result = ~result;  // Not x, then Or
            }
            [[fallthrough]];
        case BinaryOperator::Or:
            if (result == 0) {
                return Value::Null();
            }
            break;
        default:
            return Value::Null();
    }
    if (other.Type() == VT_BOOL) {
        return Value::Boolean(result != 0);
    }
    return ValueOf(Number::Whole(number.kind, result));
}

// And, Or, Xor, Eqv, Imp.
Value Logic(BinaryOperator op, const Value& left, const Value& right) {
    if (left.Type() == VT_NULL || right.Type() == VT_NULL) {
        return LogicWithNull(op, left, right);
    }
    if (left.Type() == VT_BOOL && right.Type() == VT_BOOL) {
        const bool x = left.Variant().boolVal != VARIANT_FALSE;
        const bool y = right.Variant().boolVal != VARIANT_FALSE;
        switch (op) {
            case BinaryOperator::And:
                return Value::Boolean(x && y);
            case BinaryOperator::Or:
                return Value::Boolean(x || y);
            case BinaryOperator::Eqv:
                return Value::Boolean(x == y);
            case BinaryOperator::Imp:
                return Value::Boolean(!x || y);
            default:
                return Value::Boolean(x != y);
        }
    }
    const Number x = ToWhole(NumberOf(left, Operand::Left));
    const Number y = ToWhole(NumberOf(right, Operand::Right));
    long long result = x.whole ^ y.whole;
    switch (op) {
        case BinaryOperator::And:
            result = x.whole & y.whole;
            break;
        case BinaryOperator::Or:
            result = x.whole | y.whole;
            break;
        case BinaryOperator::Eqv:
            result = ~(x.whole ^ y.whole);
            break;
        case BinaryOperator::Imp:
            result = ~x.whole | y.whole;
            break;
        default:
            break;
    }
    return ValueOf(Number::Whole(Wider(x.kind, y.kind), result));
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

// -1, 0 or 1 as `left` comes before, with or after `right`.
int CompareValues(const Value& left, const Value& right, bool leftConstant, bool rightConstant) {
    if (left.IsText() && right.IsText()) {
        return TextOrder(left.TextView(), right.TextView());
    }
    if (left.IsText() && right.Type() == VT_EMPTY) {
        return TextOrder(left.TextView(), u"");
    }
    if (left.Type() == VT_EMPTY && right.IsText()) {
        return TextOrder(u"", right.TextView());
    }
    if (left.IsText() || right.IsText()) {
        const bool textLeft = left.IsText();
        const Value& number = textLeft ? right : left;
        Number value = NumberOf(number, textLeft ? Operand::Right : Operand::Left);
        if (!leftConstant && !rightConstant) {
            return textLeft ? 1 : -1;  // a number is less than any text
        }
        // Against a literal the text is read as a number.
        Number text = NumberOf(textLeft ? left : right, textLeft ? Operand::Left : Operand::Right);
        return textLeft ? NumericOrder(text, value) : NumericOrder(value, text);
    }
    const Operands numbers(left, right);
    return NumericOrder(numbers.a, numbers.b);
}

Value Comparison(BinaryOperator op, const Value& left, const Value& right, bool leftConstant,
                 bool rightConstant) {
    if (left.Type() == VT_NULL || right.Type() == VT_NULL) {
        return Value::Null();
    }
    const int order = CompareValues(left, right, leftConstant, rightConstant);
    switch (op) {
        case BinaryOperator::Equal:
            return Value::Boolean(order == 0);
        case BinaryOperator::NotEqual:
            return Value::Boolean(order != 0);
        case BinaryOperator::Less:
            return Value::Boolean(order < 0);
        case BinaryOperator::Greater:
            return Value::Boolean(order > 0);
        case BinaryOperator::LessOrEqual:
            return Value::Boolean(order <= 0);
        default:
            return Value::Boolean(order >= 0);
    }
}

Value Concatenation(Value left, const Value& right) {
    if (left.Type() == VT_NULL && right.Type() == VT_NULL) {
        return Value::Null();
    }
    if (!left.IsText()) {
        std::u16string text;
        if (left.Type() != VT_NULL && !TextOf(left, true, text)) {
            throw ValueError{13, Operand::Left};
        }
        left = Value::Text(text);
    }
    if (right.IsText()) {
        return Value::Concatenate(std::move(left), right.TextView());
    }
    std::u16string text;
    if (right.Type() != VT_NULL && !TextOf(right, true, text)) {
        throw ValueError{13, Operand::Right};
    }
    return Value::Concatenate(std::move(left), text);
}

// + joins text with text, and Empty with text gives the text; else it adds.
Value Addition(Value left, const Value& right) {
    if (left.IsText() && (right.IsText() || right.Type() == VT_EMPTY)) {
        return Value::Concatenate(std::move(left), right.TextView());
    }
    if (left.Type() == VT_EMPTY && right.IsText()) {
        return right;
    }
    const Operands numbers(left, right);
    return Sum(BinaryOperator::Add, numbers.a, numbers.b);
}

}  // namespace

Value BinaryOperation(BinaryOperator op, Value left, const Value& right, bool leftConstant,
                      bool rightConstant) {
    switch (op) {
        case BinaryOperator::Concatenate:
            return Concatenation(std::move(left), right);
        case BinaryOperator::And:
        case BinaryOperator::Or:
        case BinaryOperator::Xor:
        case BinaryOperator::Eqv:
        case BinaryOperator::Imp:
            return Logic(op, left, right);
        case BinaryOperator::Is:  // the evaluator compares the objects themselves
            throw ValueError{424};
        case BinaryOperator::Equal:
        case BinaryOperator::NotEqual:
        case BinaryOperator::Less:
        case BinaryOperator::Greater:
        case BinaryOperator::LessOrEqual:
        case BinaryOperator::GreaterOrEqual:
            return Comparison(op, left, right, leftConstant, rightConstant);
        case BinaryOperator::Power:
        case BinaryOperator::Multiply:
        case BinaryOperator::Divide:
        case BinaryOperator::IntegerDivide:
        case BinaryOperator::Modulo:
        case BinaryOperator::Add:
        case BinaryOperator::Subtract:
            break;
    }
    if (left.Type() == VT_NULL || right.Type() == VT_NULL) {
        return Value::Null();
    }
    // A date and a number of days is a date; two dates apart are a number of days.
    const bool leftDate = left.Type() == VT_DATE;
    const bool rightDate = right.Type() == VT_DATE;
    if ((op == BinaryOperator::Add || op == BinaryOperator::Subtract) && (leftDate || rightDate) &&
        !(op == BinaryOperator::Add && (left.IsText() || right.IsText()))) {
        const Operands numbers(left, right);
        const double a = numbers.a.AsDouble();
        const double b = numbers.b.AsDouble();
        const double days = op == BinaryOperator::Add ? a + b : a - b;
        if (op == BinaryOperator::Subtract && leftDate && rightDate) {
            return Value::Double(days);
        }
        if (!(days > -657435.0 && days < 2958466.0)) {
            throw ValueError{6};
        }
        return Value::Date(days);
    }
    if (op == BinaryOperator::Add) {
        return Addition(std::move(left), right);
    }
    const Operands numbers(left, right);
    return Arithmetic(op, numbers.a, numbers.b);
}

Value UnaryOperation(UnaryOperator op, const Value& operand) {
    if (operand.Type() == VT_NULL) {
        return Value::Null();
    }
    if (op == UnaryOperator::Not && operand.Type() == VT_BOOL) {
        return Value::Boolean(operand.Variant().boolVal == VARIANT_FALSE);
    }
    const Number number = NumberOf(operand, Operand::Left);
    switch (op) {
        case UnaryOperator::Not: {
            const Number whole = ToWhole(number);
            return ValueOf(Number::Whole(whole.kind, ~whole.whole));
        }
        case UnaryOperator::Negate:
            return number.kind == Kind::Double ? Value::Double(-number.real)
                                               : ValueOf(Fit(number.kind, -number.whole));
        case UnaryOperator::Plus:
            break;
    }
    return ValueOf(number);
}

}  // namespace tavrel::script
