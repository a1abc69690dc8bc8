// The recursive-descent parser of the VBScript subset. Errors carry VBScript's syntax error
// numbers and texts; nothing here runs the script.
#include <algorithm>
#include <set>

#include "script_lexer.h"
#include "script_names.h"
#include "script_syntax.h"

namespace tavrel::script {
namespace {

// Deeper nesting than this is refused instead of exhausting the stack.
constexpr int kMaxNesting = 200;

const std::set<std::string>& ReservedWords() {
    // Words that cannot name a variable; Step, Error and Explicit only mean something in place.
    static const std::set<std::string> words = {
        "and",   "as",      "byref",  "byval",    "call",   "case",  "class",   "const",
        "dim",   "do",      "each",   "else",     "elseif", "empty", "end",     "eqv",
        "exit",  "false",   "for",    "function", "get",    "goto",  "if",      "imp",
        "in",    "is",      "let",    "loop",     "me",     "mod",   "new",     "next",
        "not",   "nothing", "null",   "on",       "option", "or",    "private", "public",
        "redim", "rem",     "resume", "select",   "set",    "stop",  "sub",     "then",
        "to",    "true",    "until",  "wend",     "while",  "with",  "xor"};
    return words;
}

// The binary operators by precedence, loosest first. Between them sit the prefix operators:
// Not (looser than the comparisons: Not a = b is Not (a = b)) and the signs (looser than ^ only:
// -2 ^ 2 is -(2 ^ 2)).
struct BinaryOperatorSpelling {
    const char* text;  // a symbol, or a word in lower case
    bool word;
    BinaryOperator op;
    int level;  // operators of higher levels bind tighter
};

constexpr int kNotLevel = 3;
constexpr int kSignLevel = 10;

constexpr BinaryOperatorSpelling kBinaryOperators[] = {
    {"xor", true, BinaryOperator::Xor, 0},
    {"or", true, BinaryOperator::Or, 1},
    {"and", true, BinaryOperator::And, 2},
    // kNotLevel
    {"=", false, BinaryOperator::Equal, 4},
    {"<>", false, BinaryOperator::NotEqual, 4},
    {"<", false, BinaryOperator::Less, 4},
    {">", false, BinaryOperator::Greater, 4},
    {"<=", false, BinaryOperator::LessOrEqual, 4},
    {">=", false, BinaryOperator::GreaterOrEqual, 4},
    {"&", false, BinaryOperator::Concatenate, 5},
    {"+", false, BinaryOperator::Add, 6},
    {"-", false, BinaryOperator::Subtract, 6},
    {"mod", true, BinaryOperator::Modulo, 7},
    {"\\", false, BinaryOperator::IntegerDivide, 8},
    {"*", false, BinaryOperator::Multiply, 9},
    {"/", false, BinaryOperator::Divide, 9},
    // kSignLevel
    {"^", false, BinaryOperator::Power, 11},
};

class Parser {
  public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    Block ParseScript() {
        Block script;
        SkipSeparators();
        if (IsWord("option")) {
            auto option = std::make_unique<OptionExplicitStatement>(Current().position);
            Take();
            ExpectWord("explicit", 1002, "Syntax error");
            EndOfStatement();
            script.push_back(std::move(option));
        }
        Block body = ParseBlock({});
        for (auto& statement : body) {
            script.push_back(std::move(statement));
        }
        return script;
    }

  private:
    [[noreturn]] void Fail(int number, const std::string& text) const {
        throw SyntaxError(Current().position, number, text);
    }

    const Token& Current() const { return m_tokens[m_index]; }
    const Token& Ahead(std::size_t n) const {
        return m_tokens[std::min(m_index + n, m_tokens.size() - 1)];
    }
    Token Take() {
        Token token = Current();
        if (token.kind != TokenKind::End) {
            ++m_index;
        }
        return token;
    }
    bool IsWord(const char* word) const {
        return Current().kind == TokenKind::Identifier && Lower(Current().text) == word;
    }
    bool IsSymbol(const char* symbol) const {
        return Current().kind == TokenKind::Symbol && Current().text == symbol;
    }
    bool IsSign() const { return IsSymbol("-") || IsSymbol("+"); }
    bool AtStatementEnd() const {
        const TokenKind kind = Current().kind;
        return kind == TokenKind::Newline || kind == TokenKind::Colon || kind == TokenKind::End ||
               (m_singleLineIf > 0 && IsWord("else"));
    }
    void ExpectWord(const char* word, int number, const std::string& text) {
        if (!IsWord(word)) {
            Fail(number, text);
        }
        Take();
    }
    void ExpectSymbol(const char* symbol, int number, const std::string& text) {
        if (!IsSymbol(symbol)) {
            Fail(number, text);
        }
        Take();
    }
    void EndOfStatement() {
        if (!AtStatementEnd()) {
            Fail(1025, "Expected end of statement");
        }
    }
    void SkipSeparators() {
        while (Current().kind == TokenKind::Newline || Current().kind == TokenKind::Colon) {
            Take();
        }
    }
    std::string ExpectIdentifier() {
        if (Current().kind != TokenKind::Identifier ||
            ReservedWords().count(Lower(Current().text)) != 0) {
            Fail(1010, "Expected identifier");
        }
        return Take().text;
    }

    class Nesting {
      public:
        explicit Nesting(Parser& parser) : m_parser(parser) {
            if (++m_parser.m_depth > kMaxNesting) {
                m_parser.Fail(28, "Out of stack space: the script nests too deeply");
            }
        }
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

      private:
        Parser& m_parser;
    };

    // Statements up to (not including) one that starts with a word of `ends`.
    Block ParseBlock(const std::set<std::string>& ends) {
        Nesting nesting(*this);
        Block block;
        while (true) {
            SkipSeparators();
            if (Current().kind == TokenKind::End) {
                if (!ends.empty()) {
                    if (ends.count("next") != 0) {
                        Fail(1020, "Expected 'Next'");
                    }
                    if (ends.count("loop") != 0) {
                        Fail(1019, "Expected 'Loop'");
                    }
                    Fail(1014, "Expected 'End'");
                }
                return block;
            }
            if (Current().kind == TokenKind::Identifier && ends.count(Lower(Current().text)) != 0) {
                return block;
            }
            m_topLevel = ends.empty();
            block.push_back(ParseStatement());
            EndOfStatement();
        }
    }

    StatementPtr ParseStatement() {
        if (Current().kind != TokenKind::Identifier) {
            Fail(1024, "Expected statement");
        }
        // The statements that start with a keyword.
        static const struct {
            const char* word;
            StatementPtr (Parser::*parse)();
        } kKeywords[] = {
            {"dim", &Parser::ParseDim},
            {"set", &Parser::ParseSet},
            {"call", &Parser::ParseCallKeyword},
            {"if", &Parser::ParseIf},
            {"for", &Parser::ParseFor},
            {"do", &Parser::ParseDo},
            {"exit", &Parser::ParseExit},
            {"sub", &Parser::ParseProcedure},
            {"function", &Parser::ParseProcedure},
            {"public", &Parser::ParseProcedure},
            {"private", &Parser::ParseProcedure},
            {"loop", &Parser::LoopWithoutDo},
            {"on", &Parser::ParseOnError},
            {"option", &Parser::MisplacedOption},
        };
        const std::string word = Lower(Current().text);
        for (const auto& keyword : kKeywords) {
            if (word == keyword.word) {
                return (this->*keyword.parse)();
            }
        }
        if (ReservedWords().count(word) != 0) {
            Fail(1002, "Syntax error ('" + Current().text + "' is not supported by this host)");
        }
        return ParseAssignmentOrCall();
    }

    StatementPtr ParseDim() {
        auto dim = std::make_unique<DimStatement>(Current().position);
        Take();
        do {
            if (!dim->names.empty()) {
                Take();
            }
            dim->names.push_back(ExpectIdentifier());
            if (IsSymbol("(")) {
                Fail(1025, "Expected end of statement (arrays are not supported)");
            }
        } while (IsSymbol(","));
        return dim;
    }

    StatementPtr ParseSet() {
        auto assign = std::make_unique<AssignStatement>(Current().position);
        Take();
        assign->isSet = true;
        assign->target = ParseReference();
        ExpectSymbol("=", 1011, "Expected '='");
        assign->value = ParseExpression();
        return assign;
    }

    // Call name[(arguments)].
    StatementPtr ParseCallKeyword() {
        auto call = std::make_unique<CallStatement>(Current().position);
        Take();
        call->target = ParseReference();
        if (IsSymbol("(")) {
            Take();
            ParseArgumentList(call->arguments);
        }
        return call;
    }

    StatementPtr LoopWithoutDo() { Fail(1038, "'loop' without 'do'"); }

    StatementPtr MisplacedOption() { Fail(1002, "Syntax error (Option Explicit must come first)"); }

    StatementPtr ParseOnError() {
        const Position at = Current().position;
        Take();
        ExpectWord("error", 1002, "Syntax error");
        if (IsWord("resume")) {
            Take();
            ExpectWord("next", 1002, "Syntax error");
            return std::make_unique<OnErrorStatement>(at, true);
        }
        if (IsWord("goto")) {
            Take();
            if (Current().kind != TokenKind::Integer || Current().integer != 0) {
                Fail(1002, "Syntax error (only On Error GoTo 0 is supported)");
            }
            Take();
            return std::make_unique<OnErrorStatement>(at, false);
        }
        Fail(1002, "Syntax error");
    }

    // target = value, or a call without Call: name a, b / name(a) / name.
    StatementPtr ParseAssignmentOrCall() {
        ExpressionPtr reference = ParseReference();
        if (IsSymbol("=")) {
            auto assign = std::make_unique<AssignStatement>(reference->position);
            Take();
            assign->target = std::move(reference);
            assign->value = ParseExpression();
            return assign;
        }
        auto call = std::make_unique<CallStatement>(reference->position);
        call->target = std::move(reference);
        if (IsSymbol("(") && Ahead(1).kind == TokenKind::Symbol && Ahead(1).text == ")" &&
            (Ahead(2).kind == TokenKind::Newline || Ahead(2).kind == TokenKind::Colon ||
             Ahead(2).kind == TokenKind::End)) {
            Take();
            Take();
            return call;
        }
        if (!AtStatementEnd()) {
            m_subCallArguments = true;
            do {
                if (!call->arguments.empty()) {
                    Take();
                }
                call->arguments.push_back(ParseExpression());
                m_subCallArguments = false;
            } while (IsSymbol(","));
        }
        return call;
    }

    // name { . name }: what can be assigned or called as a statement.
    ExpressionPtr ParseReference() {
        const Position where = Current().position;
        ExpressionPtr reference = std::make_unique<NameExpression>(where, ExpectIdentifier());
        while (IsSymbol(".")) {
            Take();
            if (Current().kind != TokenKind::Identifier) {
                Fail(1010, "Expected identifier");
            }
            reference =
                std::make_unique<MemberExpression>(where, std::move(reference), Take().text);
        }
        return reference;
    }

    StatementPtr ParseIf() {
        auto statement = std::make_unique<IfStatement>(Current().position);
        Take();
        ExpressionPtr condition = ParseExpression();
        ExpectWord("then", 1017, "Expected 'Then'");
        if (Current().kind != TokenKind::Newline && Current().kind != TokenKind::End) {
            // One line: statements up to Else or the line end.
            ++m_singleLineIf;
            statement->branches.push_back({std::move(condition), ParseLineStatements()});
            if (IsWord("else")) {
                Take();
                statement->elseBlock = ParseLineStatements();
            }
            --m_singleLineIf;
            return statement;
        }
        statement->branches.push_back(
            {std::move(condition), ParseBlock({"elseif", "else", "end"})});
        while (IsWord("elseif")) {
            Take();
            condition = ParseExpression();
            ExpectWord("then", 1017, "Expected 'Then'");
            statement->branches.push_back(
                {std::move(condition), ParseBlock({"elseif", "else", "end"})});
        }
        if (IsWord("else")) {
            Take();
            statement->elseBlock = ParseBlock({"end"});
        }
        ExpectWord("end", 1014, "Expected 'End'");
        ExpectWord("if", 1012, "Expected 'If'");
        return statement;
    }

    Block ParseLineStatements() {
        Nesting nesting(*this);
        Block block;
        while (true) {
            m_topLevel = false;
            block.push_back(ParseStatement());
            if (Current().kind != TokenKind::Colon) {
                EndOfStatement();
                return block;
            }
            Take();
            if (Current().kind == TokenKind::Newline || Current().kind == TokenKind::End ||
                IsWord("else")) {
                return block;
            }
        }
    }

    StatementPtr ParseFor() {
        auto statement = std::make_unique<ForStatement>(Current().position);
        Take();
        statement->variable = ExpectIdentifier();
        ExpectSymbol("=", 1011, "Expected '='");
        statement->from = ParseExpression();
        ExpectWord("to", 1013, "Expected 'To'");
        statement->to = ParseExpression();
        if (IsWord("step")) {
            Take();
            statement->step = ParseExpression();
        }
        ++m_forDepth;
        statement->body = ParseBlock({"next"});
        --m_forDepth;
        ExpectWord("next", 1020, "Expected 'Next'");
        if (Current().kind == TokenKind::Identifier &&
            Lower(Current().text) == Lower(statement->variable)) {
            Take();
        }
        return statement;
    }

    // Do [While|Until c] ... Loop, or Do ... Loop [While|Until c].
    StatementPtr ParseDo() {
        auto statement = std::make_unique<DoStatement>(Current().position);
        Take();
        const auto condition = [&] {
            statement->until = IsWord("until");
            Take();
            statement->condition = ParseExpression();
        };
        if (IsWord("while") || IsWord("until")) {
            condition();
        }
        EndOfStatement();
        ++m_doDepth;
        statement->body = ParseBlock({"loop"});
        --m_doDepth;
        ExpectWord("loop", 1019, "Expected 'Loop'");
        if (IsWord("while") || IsWord("until")) {
            if (statement->condition != nullptr) {
                Fail(1025, "Expected end of statement (a Do loop has one condition)");
            }
            statement->testAtEnd = true;
            condition();
        }
        return statement;
    }

    StatementPtr ParseExit() {
        const Position at = Current().position;
        Take();
        const std::string what =
            Current().kind == TokenKind::Identifier ? Lower(Current().text) : "";
        ExitStatement::From from = ExitStatement::From::Do;
        if (what == "do" && m_doDepth > 0) {
            from = ExitStatement::From::Do;
        } else if (what == "for" && m_forDepth > 0) {
            from = ExitStatement::From::For;
        } else if (what == "sub" && m_procedure == Procedure::Sub) {
            from = ExitStatement::From::Sub;
        } else if (what == "function" && m_procedure == Procedure::Function) {
            from = ExitStatement::From::Function;
        } else {
            Fail(1039, "Invalid 'exit' statement");
        }
        Take();
        return std::make_unique<ExitStatement>(at, from);
    }

    // [Public|Private] Sub|Function name[(parameters)] ... End Sub|Function, at the top level.
    StatementPtr ParseProcedure() {
        auto statement = std::make_unique<ProcedureStatement>(Current().position);
        if (!m_topLevel) {
            Fail(1002, "Syntax error (a Sub or Function is defined outside other statements)");
        }
        if (IsWord("public") || IsWord("private")) {
            Take();
        }
        if (!IsWord("sub") && !IsWord("function")) {
            Fail(1002, "Syntax error (Public and Private only declare a Sub or Function here)");
        }
        statement->isFunction = Lower(Take().text) == "function";
        statement->name = ExpectIdentifier();
        std::set<std::string> taken = {Lower(statement->name)};
        if (!m_procedures.insert(Lower(statement->name)).second) {
            Fail(1041, "Name redefined");
        }
        if (IsSymbol("(")) {
            Take();
            while (!IsSymbol(")")) {
                if (!statement->parameters.empty()) {
                    ExpectSymbol(",", 1006, "Expected ')'");
                }
                bool byValue = false;
                if (IsWord("byval") || IsWord("byref")) {
                    byValue = IsWord("byval");
                    Take();
                }
                std::string parameter = ExpectIdentifier();
                if (!taken.insert(Lower(parameter)).second) {
                    Fail(1041, "Name redefined");
                }
                if (IsSymbol("(")) {
                    Fail(1006, "Expected ')' (array parameters are not supported)");
                }
                statement->parameters.push_back({std::move(parameter), byValue});
            }
            Take();
        }
        EndOfStatement();
        m_procedure = statement->isFunction ? Procedure::Function : Procedure::Sub;
        statement->body = ParseBlock({"end"});
        m_procedure = Procedure::None;
        ExpectWord("end", 1014, "Expected 'End'");
        if (statement->isFunction) {
            ExpectWord("function", 1015, "Expected 'Function'");
        } else {
            ExpectWord("sub", 1016, "Expected 'Sub'");
        }
        return statement;
    }

    void ParseArgumentList(ArgumentList& arguments) {
        if (IsSymbol(")")) {
            Take();
            return;
        }
        while (true) {
            if (IsSymbol(",") || IsSymbol(")")) {
                Fail(1023, "Expected expression (arguments cannot be left out)");
            }
            arguments.push_back(ParseExpression());
            if (IsSymbol(")")) {
                Take();
                return;
            }
            ExpectSymbol(",", 1006, "Expected ')'");
        }
    }

    ExpressionPtr ParseExpression() {
        Nesting nesting(*this);
        return ParseOperators(0);
    }

    // The binary operator at the current token, if it is one.
    const BinaryOperatorSpelling* BinaryOperatorHere() const {
        const Token& token = Current();
        if (token.kind != TokenKind::Identifier && token.kind != TokenKind::Symbol) {
            return nullptr;
        }
        const bool word = token.kind == TokenKind::Identifier;
        const std::string text = word ? Lower(token.text) : token.text;
        for (const BinaryOperatorSpelling& entry : kBinaryOperators) {
            if (entry.word == word && text == entry.text) {
                return &entry;
            }
        }
        return nullptr;
    }

    // An operand followed by the operators of `level` and tighter, left to right.
    ExpressionPtr ParseOperators(int level) {
        ExpressionPtr left = ParseOperand(level);
        while (true) {
            const BinaryOperatorSpelling* entry = BinaryOperatorHere();
            if (entry == nullptr || entry->level < level) {
                return left;
            }
            const Position at = Take().position;
            // The exponent may have a sign of its own: 2 ^ -1.
            ExpressionPtr right = entry->op == BinaryOperator::Power && IsSign()
                                      ? ParseSigned()
                                      : ParseOperators(entry->level + 1);
            left = std::make_unique<BinaryExpression>(at, entry->op, std::move(left),
                                                      std::move(right));
        }
    }

    // What an operator of `level` takes: a prefix operator that binds no looser, or a postfix
    // expression.
    ExpressionPtr ParseOperand(int level) {
        if (level <= kNotLevel && IsWord("not")) {
            const Position at = Take().position;
            Nesting nesting(*this);
            return std::make_unique<UnaryExpression>(at, UnaryOperator::Not,
                                                     ParseOperators(kNotLevel));
        }
        if (level <= kSignLevel && IsSign()) {
            return ParseSigned();
        }
        return ParsePostfix();
    }

    // - or + and what it applies to: all up to the next operator looser than ^.
    ExpressionPtr ParseSigned() {
        const Token sign = Take();
        Nesting nesting(*this);
        const UnaryOperator op = sign.text == "-" ? UnaryOperator::Negate : UnaryOperator::Plus;
        return std::make_unique<UnaryExpression>(sign.position, op, ParseOperators(kSignLevel));
    }

    ExpressionPtr ParsePostfix() {
        const Position at = Current().position;
        ExpressionPtr node = ParsePrimary();
        while (IsSymbol(".")) {
            Take();
            if (Current().kind != TokenKind::Identifier) {
                Fail(1010, "Expected identifier");
            }
            auto member = std::make_unique<MemberExpression>(at, std::move(node), Take().text);
            if (IsSymbol("(")) {
                Take();
                ParseArgumentList(member->arguments);
                member->hasArguments = true;
            }
            node = std::move(member);
        }
        return node;
    }

    ExpressionPtr ParsePrimary() {
        const Token& token = Current();
        const Position at = token.position;
        const bool subCallStart = m_subCallArguments;
        m_subCallArguments = false;
        using Type = LiteralExpression::Type;
        if (token.kind == TokenKind::String) {
            auto node = std::make_unique<LiteralExpression>(at, Type::String);
            node->text = Take().text;
            return node;
        }
        if (token.kind == TokenKind::Integer || token.kind == TokenKind::Double) {
            auto node = std::make_unique<LiteralExpression>(
                at, token.kind == TokenKind::Integer ? Type::Integer : Type::Double);
            node->integer = token.integer;
            node->number = token.number;
            Take();
            return node;
        }
        if (IsSymbol("(")) {
            Take();
            Nesting nesting(*this);
            ExpressionPtr inner = ParseExpression();
            if (subCallStart && IsSymbol(",")) {
                Fail(1044, "Cannot use parentheses when calling a Sub");
            }
            ExpectSymbol(")", 1006, "Expected ')'");
            return std::make_unique<ParenthesizedExpression>(at, std::move(inner));
        }
        if (token.kind != TokenKind::Identifier) {
            Fail(1023, "Expected expression");
        }
        const std::string word = Lower(token.text);
        static const struct {
            const char* word;
            Type type;
            bool value;
        } kWords[] = {{"true", Type::Boolean, true},
                      {"false", Type::Boolean, false},
                      {"empty", Type::Empty, false},
                      {"null", Type::Null, false},
                      {"nothing", Type::Nothing, false}};
        for (const auto& entry : kWords) {
            if (word == entry.word) {
                Take();
                auto node = std::make_unique<LiteralExpression>(at, entry.type);
                node->boolean = entry.value;
                return node;
            }
        }
        if (ReservedWords().count(word) != 0) {
            Fail(1023, "Expected expression");
        }
        auto node = std::make_unique<NameExpression>(at, Take().text);
        if (IsSymbol("(")) {
            Take();
            ParseArgumentList(node->arguments);
            node->hasArguments = true;
        }
        return node;
    }

    enum class Procedure { None, Sub, Function };

    std::vector<Token> m_tokens;
    std::size_t m_index = 0;
    int m_depth = 0;
    int m_singleLineIf = 0;
    bool m_subCallArguments = false;
    bool m_topLevel = false;  // the statement being parsed is in the script's own block
    int m_doDepth = 0;        // Do loops around it in its procedure
    int m_forDepth = 0;       // For loops around it in its procedure
    Procedure m_procedure = Procedure::None;  // while parsing one's body
    std::set<std::string> m_procedures;
};

}  // namespace

Block Parse(const std::string& source) {
    return Parser(Tokenize(source)).ParseScript();
}

}  // namespace tavrel::script
