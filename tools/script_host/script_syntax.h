// The VBScript subset that tavrel-script runs, as a syntax tree, and the parser that builds it.
//
// Statements: Option Explicit; Dim a, b; [Set] x = expression; obj.Member = expression;
// calls (obj.Method a, b / obj.Method(a) / Call obj.Method(a, b) / WScript.Echo ...);
// If ... Then ... [ElseIf ...] [Else ...] End If, also on one line; For i = a To b [Step s] ...
// Next; Do [While|Until c] ... Loop [While|Until c]; Exit Do/For/Sub/Function; On Error Resume
// Next; On Error GoTo 0; [Public|Private] Sub/Function name[([ByVal|ByRef] p, ...)] ... End
// Sub/Function at the script's top level, wherever in the file. Statements end at a line end or
// ':', a line ending in " _" goes on, and ' or Rem starts a comment.
// Expressions: string, integer (also &H hex) and decimal literals, True, False, Empty, Null,
// Nothing, variables, obj.Member[(arguments)], function calls, unary -, Not, and the operators
// ^ * / \ Mod + - & = <> < > <= >= And Or Xor.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel::script {

struct Position {
    int line = 0;
    int column = 0;
};

// A script that is not in the subset: the place, VBScript's error number and its text.
struct SyntaxError : std::runtime_error {
    SyntaxError(Position where, int code, const std::string& text)
        : std::runtime_error(text), position(where), number(code) {}
    Position position;
    int number;
};

enum class LiteralKind { Empty, Null, Nothing, Boolean, Integer, Double, String };

struct Expression;
using ExpressionPtr = std::unique_ptr<Expression>;

struct Expression {
    Expression() = default;
    // Frees chains such as a + b + c and o.b.c, which nest as deep as they are long, without
    // recursing along them.
    ~Expression();
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

    enum class Kind { Literal, Name, Member, Unary, Binary, Parenthesized };
    Kind kind = Kind::Literal;
    Position position;

    // Literal
    LiteralKind literal = LiteralKind::Empty;
    bool boolean = false;
    long long integer = 0;
    double number = 0;
    std::string text;  // also the name of Name and Member, the operator of Unary and Binary

    // Name and Member: arguments when written with parentheses
    ExpressionPtr object;  // Member: the object
    std::vector<ExpressionPtr> arguments;
    bool hasArguments = false;

    // Unary, Binary, Parenthesized
    ExpressionPtr left;
    ExpressionPtr right;
};

struct Statement;
using StatementPtr = std::unique_ptr<Statement>;
using Block = std::vector<StatementPtr>;

struct Statement {
    enum class Kind {
        OptionExplicit,
        Dim,
        Assign,
        Call,
        If,
        For,
        Do,
        Exit,
        Procedure,
        OnErrorResumeNext,
        OnErrorGoto0
    };
    Kind kind;
    Position position;

    std::vector<std::string> names;  // Dim; Procedure: the parameters
    bool isSet = false;              // Assign with Set
    ExpressionPtr target;            // Assign: Name or Member; Call: the called Name or Member
    ExpressionPtr value;             // Assign
    std::vector<ExpressionPtr> arguments;  // Call

    // If: one condition per branch; elseBlock after them
    std::vector<ExpressionPtr> conditions;
    std::vector<Block> branches;
    Block elseBlock;

    // For (also the body of Do and Procedure)
    std::string variable;  // also the name of a Procedure
    ExpressionPtr from;
    ExpressionPtr to;
    ExpressionPtr step;
    Block body;

    // Do: at most one condition in `conditions`
    bool untilCondition = false;  // Until: the loop runs while the condition is false
    bool testAtEnd = false;       // Loop While/Until

    // Exit: "do", "for", "sub" or "function"
    std::string exitFrom;

    // Procedure
    bool isFunction = false;
    std::vector<bool> byValue;  // one per parameter: ByVal (else by reference, the default)
};

// Throws SyntaxError.
Block Parse(const std::string& source);

}  // namespace tavrel::script
