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

enum class ExpressionKind {
    Literal,
    Name,
    Member,
    Unary,
    Binary,
    Parenthesized,
    WithObject,
    Index,
    New,  // New ClassName
    Me    // the instance a class's procedure runs on
};

struct Expression : SyntaxNode<ExpressionKind> {
  protected:
    using SyntaxNode::SyntaxNode;
};

// Empty, Null, Nothing, True, False, a number or a string.
struct LiteralExpression final : Expression {
    static constexpr Kind kKind = Kind::Literal;
    // Missing: an argument left out (f(a, , b)), passed as a parameter not found.
    enum class Type { Empty, Null, Nothing, Boolean, Integer, Double, String, Date, Missing };
    LiteralExpression(Position at, Type of) : Expression(kKind, at), type(of) {}

    Type type;
    bool boolean = false;   // Boolean
    long long integer = 0;  // Integer
    double number = 0;      // Double; Date as days since 30 December 1899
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

// The object of the innermost With block: what `.name` inside it starts from.
struct WithObjectExpression final : Expression {
    static constexpr Kind kKind = Kind::WithObject;
    explicit WithObjectExpression(Position at) : Expression(kKind, at) {}
};

// value(arguments) after a call or member that gave an array or an object: Split(s)(1).
struct IndexExpression final : Expression {
    static constexpr Kind kKind = Kind::Index;
    IndexExpression(Position at, ExpressionPtr of) : Expression(kKind, at), object(std::move(of)) {}

    ExpressionPtr object;
    ArgumentList arguments;
};

struct NewExpression final : Expression {
    static constexpr Kind kKind = Kind::New;
    NewExpression(Position at, std::string written)
        : Expression(kKind, at), className(std::move(written)) {}

    std::string className;
};

struct MeExpression final : Expression {
    static constexpr Kind kKind = Kind::Me;
    explicit MeExpression(Position at) : Expression(kKind, at) {}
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
    OnError,
    Const,
    ReDim,
    Erase,
    Select,
    ForEach,
    With,
    Class
};

struct Statement : SyntaxNode<StatementKind> {
  protected:
    using SyntaxNode::SyntaxNode;
};

struct OptionExplicitStatement final : Statement {
    static constexpr Kind kKind = Kind::OptionExplicit;
    explicit OptionExplicitStatement(Position at) : Statement(kKind, at) {}
};

// A variable that Dim, Public, Private or ReDim declares: a(2, 3) is an array of two ranks with
// those upper bounds; a() a dynamic array without elements.
struct DeclaredVariable {
    std::string name;
    bool isArray = false;
    ArgumentList bounds;  // upper bounds, empty for a()
};

struct DimStatement final : Statement {
    static constexpr Kind kKind = Kind::Dim;
    explicit DimStatement(Position at) : Statement(kKind, at) {}

    std::vector<DeclaredVariable> variables;
};

// Const name = value, ...: the values are computed where the statement stands.
struct ConstStatement final : Statement {
    static constexpr Kind kKind = Kind::Const;
    explicit ConstStatement(Position at) : Statement(kKind, at) {}

    struct Constant {
        std::string name;
        ExpressionPtr value;
    };
    std::vector<Constant> constants;
};

// ReDim [Preserve] a(bounds), ...
struct ReDimStatement final : Statement {
    static constexpr Kind kKind = Kind::ReDim;
    explicit ReDimStatement(Position at) : Statement(kKind, at) {}

    bool preserve = false;
    std::vector<DeclaredVariable> variables;
};

struct EraseStatement final : Statement {
    static constexpr Kind kKind = Kind::Erase;
    explicit EraseStatement(Position at) : Statement(kKind, at) {}

    std::vector<std::string> names;
};

// Select Case test / Case a, b / Case Else / End Select.
struct SelectStatement final : Statement {
    static constexpr Kind kKind = Kind::Select;
    explicit SelectStatement(Position at) : Statement(kKind, at) {}

    struct Case {
        ArgumentList values;  // empty for Case Else
        Block block;
    };
    ExpressionPtr test;
    std::vector<Case> cases;
};

// For Each variable In group ... Next.
struct ForEachStatement final : Statement {
    static constexpr Kind kKind = Kind::ForEach;
    explicit ForEachStatement(Position at) : Statement(kKind, at) {}

    std::string variable;
    ExpressionPtr group;
    Block body;
};

// With object ... End With.
struct WithStatement final : Statement {
    static constexpr Kind kKind = Kind::With;
    explicit WithStatement(Position at) : Statement(kKind, at) {}

    ExpressionPtr object;
    Block body;
};

// [Set] target = value.
struct AssignStatement final : Statement {
    static constexpr Kind kKind = Kind::Assign;
    explicit AssignStatement(Position at) : Statement(kKind, at) {}

    bool isSet = false;
    ExpressionPtr
        target;  // a NameExpression (an array's element with arguments) or a MemberExpression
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
    enum class From { Do, For, Sub, Function, Property };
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
    // What a class's procedure is; Sub or Function outside classes.
    enum class Role { Sub, Function, PropertyGet, PropertyLet, PropertySet };
    std::string name;
    bool isFunction = false;  // it has a result: a Function or a Property Get
    Role role = Role::Sub;
    bool isPublic = true;
    bool isDefault = false;  // the class's default member
    std::vector<Parameter> parameters;
    // The names its Dim, ReDim and Const statements declare: local from the procedure's start.
    std::vector<std::string> locals;
    Block body;
};

// On Error Resume Next, or On Error GoTo 0.
struct OnErrorStatement final : Statement {
    static constexpr Kind kKind = Kind::OnError;
    OnErrorStatement(Position at, bool resume) : Statement(kKind, at), resumeNext(resume) {}

    bool resumeNext;
};

// Class name ... End Class: its variables and procedures.
struct ClassStatement final : Statement {
    static constexpr Kind kKind = Kind::Class;
    explicit ClassStatement(Position at) : Statement(kKind, at) {}

    struct Field {
        DeclaredVariable variable;
        bool isPublic = true;
    };
    std::string name;
    std::vector<Field> fields;
    std::vector<std::unique_ptr<ProcedureStatement>> procedures;
};

}  // namespace tavrel::script
