// How the parser groups operators: VBScript's order of precedence, written out here on its own,
// against the trees the parser builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_syntax.h"

namespace tavrel::script {
namespace {

const char* Spelling(BinaryOperator op) {
    switch (op) {
        case BinaryOperator::Power:
            return "^";
        case BinaryOperator::Multiply:
            return "*";
        case BinaryOperator::Divide:
            return "/";
        case BinaryOperator::IntegerDivide:
            return "\\";
        case BinaryOperator::Modulo:
            return "Mod";
        case BinaryOperator::Add:
            return "+";
        case BinaryOperator::Subtract:
            return "-";
        case BinaryOperator::Concatenate:
            return "&";
        case BinaryOperator::Equal:
            return "=";
        case BinaryOperator::NotEqual:
            return "<>";
        case BinaryOperator::Less:
            return "<";
        case BinaryOperator::Greater:
            return ">";
        case BinaryOperator::LessOrEqual:
            return "<=";
        case BinaryOperator::GreaterOrEqual:
            return ">=";
        case BinaryOperator::And:
            return "And";
        case BinaryOperator::Or:
            return "Or";
        case BinaryOperator::Xor:
            return "Xor";
        case BinaryOperator::Eqv:
            return "Eqv";
        case BinaryOperator::Imp:
            return "Imp";
        case BinaryOperator::Is:
            return "Is";
    }
    return "?";
}

// An expression fully parenthesized: (a + b), (-a), (Not a), [a] for written parentheses.
std::string Grouping(const Expression& expression) {
    switch (expression.kind) {
        case Expression::Kind::Name:
            return expression.As<NameExpression>().name;
        case Expression::Kind::Literal:
            return std::to_string(expression.As<LiteralExpression>().integer);
        case Expression::Kind::Parenthesized:
            return "[" + Grouping(*expression.As<ParenthesizedExpression>().inner) + "]";
        case Expression::Kind::Unary: {
            const auto& unary = expression.As<UnaryExpression>();
            const char* op = unary.op == UnaryOperator::Not      ? "Not "
                             : unary.op == UnaryOperator::Negate ? "-"
                                                                 : "+";
            return std::string("(") + op + Grouping(*unary.operand) + ")";
        }
        case Expression::Kind::Binary: {
            const auto& binary = expression.As<BinaryExpression>();
            return "(" + Grouping(*binary.left) + " " + Spelling(binary.op) + " " +
                   Grouping(*binary.right) + ")";
        }
        case Expression::Kind::Member:
        case Expression::Kind::WithObject:
        case Expression::Kind::Index:
        case Expression::Kind::New:
        case Expression::Kind::Me:
            break;
    }
    return "?";
}

std::string GroupingOf(const std::string& expression) {
    const Block script = Parse("x = " + expression);
    return Grouping(*script.at(0)->As<AssignStatement>().value);
}

TEST(ScriptPrecedence, EveryPairOfBinaryOperatorsGroupsByVBScriptsOrder) {
    // Tightest first; operators of one level group from the left.
    const std::vector<std::vector<std::string>> levels = {
        {"^"},
        {"*", "/"},
        {"\\"},
        {"Mod"},
        {"+", "-"},
        {"&"},
        {"=", "<>", "<", ">", "<=", ">=", "Is"},
        {"And"},
        {"Or"},
        {"Xor"},
        {"Eqv"},
        {"Imp"},
    };
    for (std::size_t first = 0; first < levels.size(); ++first) {
        for (const std::string& a : levels[first]) {
            for (std::size_t second = 0; second < levels.size(); ++second) {
                for (const std::string& b : levels[second]) {
                    const std::string expected = first <= second ? "((p " + a + " q) " + b + " r)"
                                                                 : "(p " + a + " (q " + b + " r))";
                    EXPECT_EQ(GroupingOf("p " + a + " q " + b + " r"), expected) << a << " " << b;
                }
            }
        }
    }
}

// The signs bind tighter than ^, as Windows Script Host binds them (-3 ^ 2 is 9).
TEST(ScriptPrecedence, PrefixOperatorsBindBetweenTheLevels) {
    const struct {
        const char* expression;
        const char* grouping;
    } cases[] = {
        {"-a ^ b", "((-a) ^ b)"},
        {"a ^ -b", "(a ^ (-b))"},
        {"a ^ -b ^ c", "((a ^ (-b)) ^ c)"},
        {"a ^ -b * c", "((a ^ (-b)) * c)"},
        {"-a * b", "((-a) * b)"},
        {"a * -b", "(a * (-b))"},
        {"- + -a", "(-(+(-a)))"},
        {"a - -b", "(a - (-b))"},
        {"Not a = b", "(Not (a = b))"},
        {"Not a & b + c", "(Not (a & (b + c)))"},
        {"Not a And b", "((Not a) And b)"},
        {"a And Not b Or c", "((a And (Not b)) Or c)"},
        {"Not Not a", "(Not (Not a))"},
        {"Not -a + b", "(Not ((-a) + b))"},
        {"-(a + b) * c", "((-[(a + b)]) * c)"},
        {"a Mod b \\ c", "(a Mod (b \\ c))"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(GroupingOf(entry.expression), entry.grouping) << entry.expression;
    }
    // Not is no operand of a tighter operator.
    for (const char* refused : {"a = Not b", "a + Not b", "a ^ Not b", "-Not a"}) {
        try {
            Parse(std::string("x = ") + refused);
            ADD_FAILURE() << refused;
        } catch (const SyntaxError& error) {
            EXPECT_EQ(error.number, 1023) << refused;
        }
    }
}

}  // namespace
}  // namespace tavrel::script
