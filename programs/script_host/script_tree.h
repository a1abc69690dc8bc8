// The syntax tree of a script: one node type for each kind of expression and statement.
#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <vector>

#include "script_operator_kinds.h"
#include "script_syntax_error.h"

namespace tavrel::script {

struct Expression;
using ExpressionPtr = std::unique_ptr<Expression>;
using ArgumentList = std::vector<ExpressionPtr>;

// What every node has: its kind, fixed when it is made, and where it stands in the script.
template <typename KindType>
struct SyntaxNode {
    using Kind = KindType;

    virtual ~SyntaxNode() = default;
    SyntaxNode(const SyntaxNode&) = delete;
    SyntaxNode& operator=(const SyntaxNode&) = delete;

    // The node as the type of its kind.
    template <typename Node>
    const Node& As() const {
        assert(kind == Node::kKind);
        return static_cast<const Node&>(*this);
    }

    const Kind kind;
    Position position;

  protected:
    SyntaxNode(Kind of, Position at) : kind(of), position(at) {}
};

enum class ExpressionKind { Literal, Name, Member, Unary, Binary, Parenthesized };

struct Expression : SyntaxNode<ExpressionKind> {
  protected:
    using SyntaxNode::SyntaxNode;
};

// Empty, Null, Nothing, True, False, a number or a string.
struct LiteralExpression final : Expression {
    static constexpr Kind kKind = Kind::Literal;
    enum class Type { Empty, Null, Nothing, Boolean, Integer, Double, String };
    LiteralExpression(Position at, Type of) : Expression(kKind, at), type(of) {}

    Type type;
    bool boolean = false;   // Boolean
    long long integer = 0;  // Integer
    double number = 0;      // Double
    std::string text;       // String
};

// A variable, procedure or built-in by its name, with arguments when written with parentheses.
struct NameExpression final : Expression {
    static constexpr Kind kKind = Kind::Name;
    NameExpression(Position at, std::string written)
        : Expression(kKind, at), name(std::move(written)) {}

    std::string name;  // as written
    ArgumentList arguments;
    bool hasArguments = false;
};

// object.name, with arguments when written with parentheses.
struct MemberExpression final : Expression {
    static constexpr Kind kKind = Kind::Member;
    MemberExpression(Position at, ExpressionPtr owner, std::string written)
        : Expression(kKind, at), object(std::move(owner)), name(std::move(written)) {}
    // o.b.c nests as deep as it is long: freed along the chain, without recursion.
    ~MemberExpression() override;

    ExpressionPtr object;
    std::string name;  // as written
    ArgumentList arguments;
    bool hasArguments = false;
};

struct UnaryExpression final : Expression {
    static constexpr Kind kKind = Kind::Unary;
    UnaryExpression(Position at, UnaryOperator how, ExpressionPtr of)
        : Expression(kKind, at), op(how), operand(std::move(of)) {}

    UnaryOperator op;
    ExpressionPtr operand;
};

struct BinaryExpression final : Expression {
    static constexpr Kind kKind = Kind::Binary;
    BinaryExpression(Position at, BinaryOperator how, ExpressionPtr first, ExpressionPtr second)
        : Expression(kKind, at), op(how), left(std::move(first)), right(std::move(second)) {}
    // a + b + c nests as deep as it is long: freed along the chain, without recursion.
    ~BinaryExpression() override;

    BinaryOperator op;
    ExpressionPtr left;
    ExpressionPtr right;
};

struct ParenthesizedExpression final : Expression {
    static constexpr Kind kKind = Kind::Parenthesized;
    ParenthesizedExpression(Position at, ExpressionPtr within)
        : Expression(kKind, at), inner(std::move(within)) {}

    ExpressionPtr inner;
};

// How errors name an expression: a name, a member chain (o.b.c) or a string literal; else "".
std::string Describe(const Expression& expression);

struct Statement;
using StatementPtr = std::unique_ptr<Statement>;
using Block = std::vector<StatementPtr>;

enum class StatementKind {
    OptionExplicit,
    Dim,
    Assign,
    Call,
    If,
    For,
    Do,
    Exit,
    Procedure,
    OnError
};

struct Statement : SyntaxNode<StatementKind> {
  protected:
    using SyntaxNode::SyntaxNode;
};

struct OptionExplicitStatement final : Statement {
    static constexpr Kind kKind = Kind::OptionExplicit;
    explicit OptionExplicitStatement(Position at) : Statement(kKind, at) {}
};

struct DimStatement final : Statement {
    static constexpr Kind kKind = Kind::Dim;
    explicit DimStatement(Position at) : Statement(kKind, at) {}

    std::vector<std::string> names;
};

// [Set] target = value.
struct AssignStatement final : Statement {
    static constexpr Kind kKind = Kind::Assign;
    explicit AssignStatement(Position at) : Statement(kKind, at) {}

    bool isSet = false;
    ExpressionPtr target;  // a NameExpression without arguments, or a MemberExpression
    ExpressionPtr value;
};

// A Sub or method called as a statement, with or without Call.
struct CallStatement final : Statement {
    static constexpr Kind kKind = Kind::Call;
    explicit CallStatement(Position at) : Statement(kKind, at) {}

    ExpressionPtr target;  // a NameExpression or MemberExpression, its arguments in `arguments`
    ArgumentList arguments;
};

struct IfStatement final : Statement {
    static constexpr Kind kKind = Kind::If;
    explicit IfStatement(Position at) : Statement(kKind, at) {}

    struct Branch {
        ExpressionPtr condition;
        Block block;
    };
    std::vector<Branch> branches;  // If, then each ElseIf
    Block elseBlock;
};

struct ForStatement final : Statement {
    static constexpr Kind kKind = Kind::For;
    explicit ForStatement(Position at) : Statement(kKind, at) {}

    std::string variable;
    ExpressionPtr from;
    ExpressionPtr to;
    ExpressionPtr step;  // null without Step
    Block body;
};

struct DoStatement final : Statement {
    static constexpr Kind kKind = Kind::Do;
    explicit DoStatement(Position at) : Statement(kKind, at) {}

    ExpressionPtr condition;  // null for a loop without While or Until
    bool until = false;       // Until: the loop runs while the condition is false
    bool testAtEnd = false;   // Loop While/Until
    Block body;
};

struct ExitStatement final : Statement {
    static constexpr Kind kKind = Kind::Exit;
    enum class From { Do, For, Sub, Function };
    ExitStatement(Position at, From what) : Statement(kKind, at), from(what) {}

    From from;
};

struct ProcedureStatement final : Statement {
    static constexpr Kind kKind = Kind::Procedure;
    explicit ProcedureStatement(Position at) : Statement(kKind, at) {}

    struct Parameter {
        std::string name;
        bool byValue = false;  // ByVal; else by reference, the default
    };
    std::string name;
    bool isFunction = false;
    std::vector<Parameter> parameters;
    Block body;
};

// On Error Resume Next, or On Error GoTo 0.
struct OnErrorStatement final : Statement {
    static constexpr Kind kKind = Kind::OnError;
    OnErrorStatement(Position at, bool resume) : Statement(kKind, at), resumeNext(resume) {}

    bool resumeNext;
};

}  // namespace tavrel::script
