// The interpreter's expressions: literals, names, member chains, operators and built-in calls.
#include <algorithm>

#include "script_constants.h"
#include "script_dispatch.h"
#include "script_interpreter.h"
#include "script_names.h"
#include "script_operators.h"

namespace tavrel::script {
namespace {

// A literal, also with a sign: compared with it, text is read as a number.
bool IsConstant(const Expression& expression) {
    if (expression.kind == Expression::Kind::Unary) {
        const auto& unary = expression.As<UnaryExpression>();
        return unary.op != UnaryOperator::Not && unary.operand->kind == Expression::Kind::Literal &&
               unary.operand->As<LiteralExpression>().type != LiteralExpression::Type::String;
    }
    return expression.kind == Expression::Kind::Literal;
}

Value LiteralValue(const LiteralExpression& literal) {
    using Type = LiteralExpression::Type;
    switch (literal.type) {
        case Type::Empty:
            return Value();
        case Type::Null:
            return Value::Null();
        case Type::Nothing:
            return Value::Nothing();
        case Type::Boolean:
            return Value::Boolean(literal.boolean);
        case Type::Integer:
            return Value::Whole(literal.integer);
        case Type::Double:
            return Value::Double(literal.number);
        case Type::String:
            return Value::Text(literal.text);
        case Type::Date:
            return Value::Date(literal.number);
        case Type::Missing:
            return Value::Missing();
    }
    return Value();
}

// a Is b: the same object, as their IUnknown identities tell; Nothing is Nothing.
bool SameObject(const Value& left, const Value& right, const BinaryExpression& operation) {
    if (!left.IsObject()) {
        throw HostError(424, Describe(*operation.left));
    }
    if (!right.IsObject()) {
        throw HostError(424, Describe(*operation.right));
    }
    const auto identity = [](const Value& value) -> IUnknown* {
        IUnknown* object = value.Variant().punkVal;
        if (object == nullptr) {
            return nullptr;
        }
        IUnknown* unknown = nullptr;
        if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)))) {
            return object;
        }
        unknown->Release();  // still held by the value
        return unknown;
    };
    return identity(left) == identity(right);
}

}  // namespace

Value Interpreter::Evaluate(const Expression& expression) {
    CheckExpressionStack();
    switch (expression.kind) {
        case Expression::Kind::Literal:
            return LiteralValue(expression.As<LiteralExpression>());
        case Expression::Kind::Name:
            return EvaluateName(expression.As<NameExpression>());
        case Expression::Kind::Member: {
            const auto& member = expression.As<MemberExpression>();
            return EvaluateMember(member, false, member.arguments);
        }
        case Expression::Kind::Parenthesized:
            return Evaluate(*expression.As<ParenthesizedExpression>().inner);
        case Expression::Kind::Unary:
            return EvaluateUnary(expression.As<UnaryExpression>());
        case Expression::Kind::Binary:
            return EvaluateBinary(expression.As<BinaryExpression>());
        case Expression::Kind::New:
            return NewInstance(expression.As<NewExpression>());
        case Expression::Kind::Me:
            return CurrentInstance(expression.As<MeExpression>());
        case Expression::Kind::Index:
            return EvaluateIndex(expression.As<IndexExpression>());
        case Expression::Kind::WithObject:
            if (CurrentFrame().withObjects.empty()) {
                throw HostError(424);
            }
            return CurrentFrame().withObjects.back();
    }
    return Value();
}

Value Interpreter::EvaluateName(const NameExpression& name) {
    const ProcedureStatement* procedure = FindProcedure(name.name);
    // Inside a function its name is the result; with arguments, it is a call.
    if (Variable* variable = FindVariable(name.name);
        variable != nullptr && !(name.hasArguments && procedure != nullptr)) {
        if (!name.hasArguments) {
            return variable->value;
        }
        if (variable->value.IsArray()) {
            return ElementOf(variable->value, name);
        }
        if (variable->value.Object() != nullptr) {
            const Value held = variable->value;  // d(k): the default member
            return InvokeObject(held.Object(), DISPID_VALUE, name.name,
                                DISPATCH_METHOD | DISPATCH_PROPERTYGET, name.arguments);
        }
        throw HostError(13, name.name);
    }
    if (procedure != nullptr) {
        if (!procedure->isFunction) {
            throw HostError(13, name.name);  // a Sub has no value
        }
        return CallProcedure(*procedure, name.arguments);
    }
    const std::string lower = Lower(name.name);
    if (Value constant; !name.hasArguments && FindConstant(lower, constant)) {
        return constant;
    }
    if (lower == "err") {
        return Value::Long(m_err.number);  // Err's default property is Number
    }
    if (lower == "wscript") {
        if (name.hasArguments) {
            throw HostError(13, name.name);
        }
        return m_wscript;
    }
    if (lower == "eval") {
        return EvaluateText(name);
    }
    if (lower == "getref") {
        return ReferenceTo(name);
    }
    if (const BuiltinFunction* function = FindBuiltinFunction(lower)) {
        return CallFunction(*function, name, name.arguments);
    }
    if (m_explicit || name.hasArguments) {
        throw name.hasArguments ? HostError(13, name.name) : HostError(500, name.name);
    }
    return Value();  // an undeclared variable is Empty
}

Value Interpreter::CallFunction(const BuiltinFunction& function, const NameExpression& call,
                                const ArgumentList& arguments) {
    const std::size_t count = arguments.size();
    if (count < function.minimum || count > function.maximum) {
        throw HostError(450, call.name);
    }
    std::vector<Value> values;
    values.reserve(count);
    for (const ExpressionPtr& argument : arguments) {
        values.push_back(Evaluate(*argument));
    }
    Value first = count == 0 ? Value() : values[0];
    return function.call(
        {call, arguments, std::move(first), m_context.createObject, values, m_context.userDialogs});
}

Value Interpreter::EvaluateMember(const MemberExpression& member, bool asStatement,
                                  const ArgumentList& arguments) {
    // o.b.c nests o.b inside o.b.c: walk the chain from its object outwards, without recursion.
    std::vector<const MemberExpression*> chain;
    const Expression* base = &member;
    for (; base->kind == Expression::Kind::Member;
         base = base->As<MemberExpression>().object.get()) {
        chain.push_back(&base->As<MemberExpression>());
    }
    std::reverse(chain.begin(), chain.end());
    Value current;
    std::size_t next = 0;
    if (base->kind == Expression::Kind::Name && IsHostObject(base->As<NameExpression>().name)) {
        current = HostObjectMembers(base->As<NameExpression>().name, chain, arguments, next);
    } else {
        current = Evaluate(*base);
    }
    for (; next < chain.size(); ++next) {
        const MemberExpression& link = *chain[next];
        if (current.Object() == nullptr) {
            throw HostError(424, Describe(*link.object));
        }
        // The last member takes the arguments it is called with (a statement's own).
        const bool last = next + 1 == chain.size();
        const WORD flags =
            last && asStatement ? DISPATCH_METHOD : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
        Value result = CallObject(current.Object(), link, flags, last ? arguments : link.arguments);
        current = std::move(result);
    }
    return current;
}

Value Interpreter::EvaluateIndex(const IndexExpression& index) {
    Value indexed = Evaluate(*index.object);
    const std::string described = Describe(*index.object);
    if (indexed.IsArray()) {
        Value* element = indexed.MutableArray().Element(IndicesOf(index.arguments, described));
        if (element == nullptr) {
            throw HostError(9, described);
        }
        return *element;
    }
    if (indexed.Object() != nullptr) {
        return InvokeObject(indexed.Object(), DISPID_VALUE, described,
                            DISPATCH_METHOD | DISPATCH_PROPERTYGET, index.arguments);
    }
    throw HostError(13, described);
}

Value Interpreter::EvaluateUnary(const UnaryExpression& expression) {
    Value operand = Evaluate(*expression.operand);
    if (operand.IsObject()) {
        operand = DefaultValue(operand, Describe(*expression.operand));
    }
    try {
        return UnaryOperation(expression.op, operand);
    } catch (const ValueError& error) {
        throw HostError(error.number, Describe(*expression.operand));
    }
}

Value Interpreter::EvaluateBinary(const BinaryExpression& expression) {
    // a + b + c nests a + b inside: take the chain of operators from its first operand on,
    // without recursion, so that its length is bounded by memory and not by the stack.
    std::vector<const BinaryExpression*> chain;
    const Expression* first = &expression;
    for (; first->kind == Expression::Kind::Binary;
         first = first->As<BinaryExpression>().left.get()) {
        chain.push_back(&first->As<BinaryExpression>());
    }
    Value result = Evaluate(*first);
    for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
        const BinaryExpression& operation = **node;
        Value right = Evaluate(*operation.right);
        if (operation.op == BinaryOperator::Is) {
            result = Value::Boolean(SameObject(result, right, operation));
            continue;
        }
        if (result.IsObject()) {
            result = DefaultValue(result, Describe(*operation.left));
        }
        if (right.IsObject()) {
            right = DefaultValue(right, Describe(*operation.right));
        }
        try {
            result = BinaryOperation(operation.op, std::move(result), right,
                                     IsConstant(*operation.left), IsConstant(*operation.right));
        } catch (const ValueError& error) {
            using Operand = ValueError::Operand;
            const std::string detail = error.operand == Operand::Left ? Describe(*operation.left)
                                       : error.operand == Operand::Right
                                           ? Describe(*operation.right)
                                           : Describe(operation);
            throw HostError(error.number, detail);
        }
    }
    return result;
}

}  // namespace tavrel::script
