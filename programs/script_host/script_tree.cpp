#include "script_tree.h"

namespace tavrel::script {
namespace {

// The child a chain goes on through: the left operand, or the object of a member.
ExpressionPtr TakeChainLink(Expression& expression) {
    switch (expression.kind) {
        case Expression::Kind::Binary:
            return std::move(static_cast<BinaryExpression&>(expression).left);
        case Expression::Kind::Member:
            return std::move(static_cast<MemberExpression&>(expression).object);
        default:
            return nullptr;
    }
}

// Each node is freed with its link already taken, so only its other children (bounded by the
// parser's nesting limit) are freed recursively.
void FreeChain(ExpressionPtr link) {
    while (link != nullptr) {
        ExpressionPtr next = TakeChainLink(*link);
        link = std::move(next);
    }
}

}  // namespace

MemberExpression::~MemberExpression() {
    FreeChain(std::move(object));
}

BinaryExpression::~BinaryExpression() {
    FreeChain(std::move(left));
}

std::string Describe(const Expression& expression) {
    // o.b.c: the members from the last back to the object, then the other way round.
    std::vector<const std::string*> members;
    const Expression* base = &expression;
    for (; base->kind == Expression::Kind::Member;
         base = base->As<MemberExpression>().object.get()) {
        members.push_back(&base->As<MemberExpression>().name);
    }
    std::string text;
    if (base->kind == Expression::Kind::Name) {
        text = base->As<NameExpression>().name;
    } else if (base->kind == Expression::Kind::Literal &&
               base->As<LiteralExpression>().type == LiteralExpression::Type::String) {
        text = "\"" + base->As<LiteralExpression>().text + "\"";
    }
    for (auto member = members.rbegin(); member != members.rend(); ++member) {
        text += "." + **member;
    }
    return text;
}

}  // namespace tavrel::script
