#include "script_syntax.h"

namespace tavrel::script {
namespace {

// The child a chain goes on through: the left operand, or the object of a member.
ExpressionPtr TakeChainLink(Expression& expression) {
    return expression.left != nullptr ? std::move(expression.left) : std::move(expression.object);
}

}  // namespace

Expression::~Expression() {
    // Each node is freed with its link already taken, so only the other children (bounded by the
    // parser's nesting limit) are freed recursively.
    ExpressionPtr link = TakeChainLink(*this);
    while (link != nullptr) {
        ExpressionPtr next = TakeChainLink(*link);
        link = std::move(next);
    }
}

}  // namespace tavrel::script
