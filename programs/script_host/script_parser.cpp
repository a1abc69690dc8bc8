// The recursive-descent parser of the VBScript subset. Errors carry VBScript's syntax error
// numbers and texts; nothing here runs the script.
#include <algorithm>
#include <set>

#include "script_lexer.h"
#include "script_names.h"
#include "script_stack.h"
#include "script_syntax.h"

namespace tavrel::script {
namespace {

// Deeper nesting than this is refused, and so is any that uses more than a quarter of the
// thread's stack: the rest is the interpreter's, which walks the same tree.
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
// Not (looser than the comparisons: Not a = b is Not (a = b)) and the signs, which bind tighter
// than every binary operator as Windows Script Host binds them: -3 ^ 2 is (-3) ^ 2, 9.
struct BinaryOperatorSpelling {
    const char* text;  // a symbol, or a word in lower case
    bool word;
    BinaryOperator op;
    int level;  // operators of higher levels bind tighter
};

constexpr int kNotLevel = 5;
constexpr int kSignLevel = 14;

constexpr BinaryOperatorSpelling kBinaryOperators[] = {
    {"imp", true, BinaryOperator::Imp, 0},
    {"eqv", true, BinaryOperator::Eqv, 1},
    {"xor", true, BinaryOperator::Xor, 2},
    {"or", true, BinaryOperator::Or, 3},
    {"and", true, BinaryOperator::And, 4},
    // kNotLevel
    {"=", false, BinaryOperator::Equal, 6},
    {"<>", false, BinaryOperator::NotEqual, 6},
    {"<", false, BinaryOperator::Less, 6},
    {">", false, BinaryOperator::Greater, 6},
    {"<=", false, BinaryOperator::LessOrEqual, 6},
    {">=", false, BinaryOperator::GreaterOrEqual, 6},
    {"is", true, BinaryOperator::Is, 6},
    {"&", false, BinaryOperator::Concatenate, 7},
    {"+", false, BinaryOperator::Add, 8},
    {"-", false, BinaryOperator::Subtract, 8},
    {"mod", true, BinaryOperator::Modulo, 9},
    {"\\", false, BinaryOperator::IntegerDivide, 10},
    {"*", false, BinaryOperator::Multiply, 11},
    {"/", false, BinaryOperator::Divide, 11},
    {"^", false, BinaryOperator::Power, 12},
    // kSignLevel
};

class Parser {
  public:
    explicit Parser(std::vector<Token> tokens)
        : m_tokens(std::move(tokens)),
          m_stackBase(static_cast<const char*>(__builtin_frame_address(0))),
          m_stackBudget(StackSize() / 4) {}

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
    // " .name" after blanks in a With block: a member of the With object, not of what precedes.
    bool WithMemberHere() const { return m_withDepth > 0 && Current().spaced; }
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
            const char* here = static_cast<const char*>(__builtin_frame_address(0));
            const auto used = static_cast<std::size_t>(
                m_parser.m_stackBase > here ? m_parser.m_stackBase - here : 0);
            if (++m_parser.m_depth > kMaxNesting || used > m_parser.m_stackBudget) {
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
                    if (ends.count("wend") != 0) {
                        Fail(1018, "Expected 'Wend'");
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
        if (IsSymbol(".") && m_withDepth > 0) {
            return ParseAssignmentOrCall();
        }
        if (Current().kind != TokenKind::Identifier) {
            Fail(1024, "Expected statement");
        }
        // The statements that start with a keyword.
        static const struct {
            const char* word;
            StatementPtr (Parser::*parse)();
        } kKeywords[] = {
            {"dim", &Parser::ParseDim},
            {"const", &Parser::ParseConst},
            {"redim", &Parser::ParseReDim},
            {"erase", &Parser::ParseErase},
            {"while", &Parser::ParseWhile},
            {"wend", &Parser::WendWithoutWhile},
            {"select", &Parser::ParseSelect},
            {"with", &Parser::ParseWith},
            {"set", &Parser::ParseSet},
            {"call", &Parser::ParseCallKeyword},
            {"if", &Parser::ParseIf},
            {"for", &Parser::ParseFor},
            {"do", &Parser::ParseDo},
            {"exit", &Parser::ParseExit},
            {"sub", &Parser::ParseProcedure},
            {"class", &Parser::ParseClass},
            {"function", &Parser::ParseProcedure},
            {"public", &Parser::ParseVisibility},
            {"private", &Parser::ParseVisibility},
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
        if (ReservedWords().count(word) != 0 && word != "me") {
            Fail(1002, "Syntax error ('" + Current().text + "' is not supported by this host)");
        }
        return ParseAssignmentOrCall();
    }

    // A name declared in the scope being parsed (the script's or a procedure's): twice is an
    // error, as it is before anything runs.
    void DeclareInScope(const std::string& name) {
        if (!m_scope.insert(Lower(name)).second) {
            Fail(1041, "Name redefined");
        }
        if (m_locals != nullptr) {
            m_locals->push_back(name);
        }
    }

    // name, name(), name(bound, ...), for Dim and ReDim.
    DeclaredVariable ParseDeclared(bool bounds) {
        DeclaredVariable declared;
        declared.name = ExpectIdentifier();
        if (IsSymbol("(")) {
            Take();
            declared.isArray = true;
            if (!IsSymbol(")")) {
                ParseArgumentList(declared.bounds, false);
            } else {
                Take();
            }
            if (!bounds && declared.bounds.empty()) {
                Fail(1023, "Expected expression");
            }
        }
        return declared;
    }

    StatementPtr ParseConst() {
        auto statement = std::make_unique<ConstStatement>(Current().position);
        Take();
        do {
            if (!statement->constants.empty()) {
                Take();
            }
            ConstStatement::Constant constant;
            constant.name = ExpectIdentifier();
            DeclareInScope(constant.name);
            ExpectSymbol("=", 1011, "Expected '='");
            constant.value = ParseExpression();
            statement->constants.push_back(std::move(constant));
        } while (IsSymbol(","));
        return statement;
    }

    StatementPtr ParseReDim() {
        auto statement = std::make_unique<ReDimStatement>(Current().position);
        Take();
        if (IsWord("preserve")) {
            Take();
            statement->preserve = true;
        }
        do {
            if (!statement->variables.empty()) {
                Take();
            }
            if (Current().kind != TokenKind::Identifier) {
                Fail(1010, "Expected identifier");
            }
            DeclaredVariable declared = ParseDeclared(false);
            if (!declared.isArray) {
                Fail(1005, "Expected '('");
            }
            if (m_locals != nullptr && m_scope.insert(Lower(declared.name)).second) {
                m_locals->push_back(declared.name);  // ReDim declares it where it is not yet
            }
            statement->variables.push_back(std::move(declared));
        } while (IsSymbol(","));
        return statement;
    }

    StatementPtr ParseErase() {
        auto statement = std::make_unique<EraseStatement>(Current().position);
        Take();
        do {
            if (!statement->names.empty()) {
                Take();
            }
            statement->names.push_back(ExpectIdentifier());
        } while (IsSymbol(","));
        return statement;
    }

    // While c ... Wend: a Do While loop that Exit Do does not leave.
    StatementPtr ParseWhile() {
        auto statement = std::make_unique<DoStatement>(Current().position);
        Take();
        statement->condition = ParseExpression();
        EndOfStatement();
        const int doDepth = m_doDepth;
        m_doDepth = 0;
        statement->body = ParseBlock({"wend"});
        m_doDepth = doDepth;
        ExpectWord("wend", 1018, "Expected 'Wend'");
        return statement;
    }

    StatementPtr WendWithoutWhile() { Fail(1040, "'Wend' without 'While'"); }

    StatementPtr ParseSelect() {
        auto statement = std::make_unique<SelectStatement>(Current().position);
        Take();
        ExpectWord("case", 1022, "Expected 'Case'");
        statement->test = ParseExpression();
        EndOfStatement();
        SkipSeparators();
        bool sawElse = false;
        while (IsWord("case")) {
            if (sawElse) {
                Fail(1027, "Expected 'End'");
            }
            Take();
            SelectStatement::Case branch;
            if (IsWord("else")) {
                Take();
                sawElse = true;
            } else {
                do {
                    if (!branch.values.empty()) {
                        Take();
                    }
                    branch.values.push_back(ParseExpression());
                } while (IsSymbol(","));
            }
            // A Case's statements may follow it on its line after ':'.
            if (Current().kind == TokenKind::Colon) {
                Take();
            } else {
                EndOfStatement();
            }
            branch.block = ParseBlock({"case", "end"});
            statement->cases.push_back(std::move(branch));
        }
        ExpectWord("end", 1027, "Expected 'End'");
        ExpectWord("select", 1028, "Expected 'Select'");
        return statement;
    }

    StatementPtr ParseWith() {
        auto statement = std::make_unique<WithStatement>(Current().position);
        Take();
        statement->object = ParseExpression();
        EndOfStatement();
        ++m_withDepth;
        statement->body = ParseBlock({"end"});
        --m_withDepth;
        ExpectWord("end", 1014, "Expected 'End'");
        ExpectWord("with", 1002, "Syntax error (expected 'With')");
        return statement;
    }

    // Public/Private before a Sub or Function, or declaring variables as Dim does.
    StatementPtr ParseVisibility() {
        if (Ahead(1).kind == TokenKind::Identifier &&
            (Lower(Ahead(1).text) == "sub" || Lower(Ahead(1).text) == "function")) {
            return ParseProcedure();
        }
        if (!m_topLevel || m_procedure != Procedure::None) {
            Fail(1024, "Expected statement");
        }
        return ParseDim();
    }

    StatementPtr ParseDim() {
        auto dim = std::make_unique<DimStatement>(Current().position);
        Take();
        do {
            if (!dim->variables.empty()) {
                Take();
            }
            const Position at = Current().position;
            DeclaredVariable declared = ParseDeclared(true);
            if (!m_scope.insert(Lower(declared.name)).second) {
                throw SyntaxError(at, 1041, "Name redefined");
            }
            if (m_locals != nullptr) {
                m_locals->push_back(declared.name);
            }
            dim->variables.push_back(std::move(declared));
        } while (IsSymbol(","));
        return dim;
    }

    StatementPtr ParseSet() {
        auto assign = std::make_unique<AssignStatement>(Current().position);
        Take();
        assign->isSet = true;
        assign->target = ParseChain(true);
        ExpectSymbol("=", 1011, "Expected '='");
        assign->value = ParseExpression();
        return assign;
    }

    // Call name[(arguments)].
    StatementPtr ParseCallKeyword() {
        auto call = std::make_unique<CallStatement>(Current().position);
        Take();
        call->target = ParseChain(true);
        TakeCallArguments(*call);
        if (!AtStatementEnd()) {
            Fail(1025, "Expected end of statement");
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

    // The arguments a call's target was written with, as the call's own.
    static void TakeCallArguments(CallStatement& call) {
        Expression& target = *call.target;
        ArgumentList* written = nullptr;
        if (target.kind == Expression::Kind::Name) {
            auto& name = static_cast<NameExpression&>(target);
            written = name.hasArguments ? &name.arguments : nullptr;
            name.hasArguments = false;
        } else if (target.kind == Expression::Kind::Member) {
            auto& member = static_cast<MemberExpression&>(target);
            written = member.hasArguments ? &member.arguments : nullptr;
            member.hasArguments = false;
        }
        if (written != nullptr) {
            call.arguments = std::move(*written);
            written->clear();
        }
    }

    // target = value, or a call without Call: name a, b / name(a) / name.
    StatementPtr ParseAssignmentOrCall() {
        ExpressionPtr reference = ParseChain(true);
        if (IsSymbol("=")) {
            auto assign = std::make_unique<AssignStatement>(reference->position);
            Take();
            assign->target = std::move(reference);
            assign->value = ParseExpression();
            return assign;
        }
        auto call = std::make_unique<CallStatement>(reference->position);
        call->target = std::move(reference);
        if (AtStatementEnd()) {
            // name(a) alone: one argument in parentheses, passed by value; name(a, b) is
            // refused as VBScript refuses it.
            TakeCallArguments(*call);
            if (call->arguments.size() > 1) {
                throw SyntaxError(m_lastListComma, 1044,
                                  "Cannot use parentheses when calling a Sub");
            }
            if (call->arguments.size() == 1 && call->arguments[0] != nullptr &&
                !IsMissing(*call->arguments[0])) {
                const Position at = call->arguments[0]->position;
                call->arguments[0] =
                    std::make_unique<ParenthesizedExpression>(at, std::move(call->arguments[0]));
            }
            return call;
        }
        m_subCallArguments = true;
        ParseUnparenthesizedArguments(call->arguments);
        m_subCallArguments = false;
        return call;
    }

    static bool IsMissing(const Expression& expression) {
        return expression.kind == Expression::Kind::Literal &&
               expression.As<LiteralExpression>().type == LiteralExpression::Type::Missing;
    }

    // a, , b after a Sub's name: arguments may be left out.
    void ParseUnparenthesizedArguments(ArgumentList& arguments) {
        while (true) {
            if (IsSymbol(",")) {
                arguments.push_back(std::make_unique<LiteralExpression>(
                    Current().position, LiteralExpression::Type::Missing));
            } else {
                arguments.push_back(ParseExpression());
                m_subCallArguments = false;
            }
            if (!IsSymbol(",")) {
                return;
            }
            Take();
            if (AtStatementEnd()) {
                arguments.push_back(std::make_unique<LiteralExpression>(
                    Current().position, LiteralExpression::Type::Missing));
                return;
            }
        }
    }

    // name[(arguments)] { . name[(arguments)] } as a statement starts: what can be assigned or
    // called. In a statement, parentheses after the last name hold its arguments only when the
    // statement ends, or goes on with '=', after them; else they start the first argument
    // (name (a) + 1, b).
    ExpressionPtr ParseChain(bool statement) {
        const Position where = Current().position;
        ExpressionPtr reference;
        bool withMember = false;
        if (IsSymbol(".") && m_withDepth > 0) {
            reference = std::make_unique<WithObjectExpression>(where);
            withMember = true;
        } else if (IsWord("me")) {
            Take();
            reference = std::make_unique<MeExpression>(where);
        } else {
            reference = std::make_unique<NameExpression>(where, ExpectIdentifier());
            TakeChainArguments(*reference, statement);
        }
        while (IsSymbol(".") && (withMember || !WithMemberHere())) {
            withMember = false;
            Take();
            if (Current().kind != TokenKind::Identifier) {
                Fail(1010, "Expected identifier");
            }
            reference =
                std::make_unique<MemberExpression>(where, std::move(reference), Take().text);
            TakeChainArguments(*reference, statement);
        }
        return reference;
    }

    void TakeChainArguments(Expression& link, bool statement) {
        if (!IsSymbol("(")) {
            return;
        }
        const std::size_t start = m_index;
        ArgumentList arguments;
        Take();
        ParseArgumentList(arguments, true);
        m_lastListComma = m_listComma;
        if (statement && !(IsSymbol(".") || IsSymbol("(") || IsSymbol("=") || AtStatementEnd())) {
            m_index = start;  // they start the first argument
            return;
        }
        if (link.kind == Expression::Kind::Name) {
            auto& name = static_cast<NameExpression&>(link);
            name.arguments = std::move(arguments);
            name.hasArguments = true;
        } else {
            auto& member = static_cast<MemberExpression&>(link);
            member.arguments = std::move(arguments);
            member.hasArguments = true;
        }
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
        if (Ahead(1).kind == TokenKind::Identifier && Lower(Ahead(1).text) == "each") {
            return ParseForEach();
        }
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

    StatementPtr ParseForEach() {
        auto statement = std::make_unique<ForEachStatement>(Current().position);
        Take();
        Take();
        statement->variable = ExpectIdentifier();
        ExpectWord("in", 1046, "Expected 'In'");
        statement->group = ParseExpression();
        EndOfStatement();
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
        if (what == "property" && m_procedure == Procedure::Property) {
            Take();
            return std::make_unique<ExitStatement>(at, ExitStatement::From::Property);
        }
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
        if (!m_topLevel) {
            Fail(1002, "Syntax error (a Sub or Function is defined outside other statements)");
        }
        if (IsWord("public") || IsWord("private")) {
            Take();
        }
        if (!IsWord("sub") && !IsWord("function")) {
            Fail(1002, "Syntax error (Public and Private only declare a Sub or Function here)");
        }
        const Position at = Current().position;
        const bool isFunction = Lower(Take().text) == "function";
        std::string name = ExpectIdentifier();
        if (!m_procedures.insert(Lower(name)).second || !m_scope.insert(Lower(name)).second) {
            Fail(1041, "Name redefined");
        }
        return ParseProcedureRest(
            at, std::move(name),
            isFunction ? ProcedureStatement::Role::Function : ProcedureStatement::Role::Sub);
    }

    // Class name, its members, End Class; at the top level.
    StatementPtr ParseClass() {
        auto statement = std::make_unique<ClassStatement>(Current().position);
        if (!m_topLevel) {
            Fail(1002, "Syntax error (a Class is defined outside other statements)");
        }
        Take();
        statement->name = ExpectIdentifier();
        if (!m_scope.insert(Lower(statement->name)).second) {
            Fail(1041, "Name redefined");
        }
        EndOfStatement();
        std::set<std::string> members;
        bool sawDefault = false;
        while (true) {
            SkipSeparators();
            if (Current().kind == TokenKind::End) {
                Fail(1057, "Expected 'End Class'");
            }
            if (IsWord("end")) {
                Take();
                ExpectWord("class", 1057, "Expected 'Class'");
                return statement;
            }
            bool isPublic = true;
            bool isDefault = false;
            bool visibility = false;
            if (IsWord("public") || IsWord("private")) {
                isPublic = IsWord("public");
                visibility = true;
                Take();
                if (IsWord("default")) {
                    if (!isPublic || sawDefault) {
                        Fail(1052, "Cannot have multiple default property/method in a Class");
                    }
                    Take();
                    isDefault = sawDefault = true;
                }
            }
            if (IsWord("sub") || IsWord("function") || IsWord("property")) {
                const Position at = Current().position;
                const std::string word = Lower(Take().text);
                auto role = word == "sub" ? ProcedureStatement::Role::Sub
                                          : ProcedureStatement::Role::Function;
                if (word == "property") {
                    const std::string which =
                        Current().kind == TokenKind::Identifier ? Lower(Current().text) : "";
                    if (which != "get" && which != "let" && which != "set") {
                        Fail(1054, "Expected 'Let' or 'Set' or 'Get' in property declaration");
                    }
                    Take();
                    role = which == "get"   ? ProcedureStatement::Role::PropertyGet
                           : which == "let" ? ProcedureStatement::Role::PropertyLet
                                            : ProcedureStatement::Role::PropertySet;
                }
                std::string name = ExpectIdentifier();
                // A property's Get, Let and Set share its name; nothing else may.
                const std::string key =
                    Lower(name) +
                    (word == "property" ? "#" + std::to_string(static_cast<int>(role)) : "");
                if (!members.insert(key).second ||
                    (word != "property" &&
                     std::any_of(statement->procedures.begin(), statement->procedures.end(),
                                 [&](const auto& p) { return Lower(p->name) == Lower(name); }))) {
                    Fail(1041, "Name redefined");
                }
                std::set<std::string> scope = std::move(m_scope);
                m_scope = {};
                StatementPtr parsed = ParseProcedureRest(at, std::move(name), role);
                m_scope = std::move(scope);
                auto* procedure = static_cast<ProcedureStatement*>(parsed.release());
                procedure->isPublic = isPublic;
                procedure->isDefault = isDefault;
                statement->procedures.emplace_back(procedure);
                EndOfStatement();
                continue;
            }
            if (isDefault) {
                Fail(1002, "Syntax error");
            }
            if (IsWord("dim")) {
                Take();
            } else if (!visibility) {
                Fail(1002, "Syntax error (a Class holds variables, procedures and properties)");
            }
            do {
                if (IsSymbol(",")) {
                    Take();
                }
                ClassStatement::Field field;
                field.variable = ParseDeclared(true);
                field.isPublic = isPublic;
                if (!members.insert(Lower(field.variable.name)).second) {
                    Fail(1041, "Name redefined");
                }
                statement->fields.push_back(std::move(field));
            } while (IsSymbol(","));
            EndOfStatement();
        }
    }

    // After a procedure's name: its parameters, its body and its end.
    StatementPtr ParseProcedureRest(Position at, std::string name, ProcedureStatement::Role role) {
        auto statement = std::make_unique<ProcedureStatement>(at);
        statement->role = role;
        statement->isFunction = role == ProcedureStatement::Role::Function ||
                                role == ProcedureStatement::Role::PropertyGet;
        statement->name = std::move(name);
        std::set<std::string> taken = {Lower(statement->name)};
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
                if (IsSymbol("(")) {  // a(): an array is passed as any value is
                    Take();
                    ExpectSymbol(")", 1006, "Expected ')'");
                }
                statement->parameters.push_back({std::move(parameter), byValue});
            }
            Take();
        }
        EndOfStatement();
        using Role = ProcedureStatement::Role;
        m_procedure = role == Role::Sub        ? Procedure::Sub
                      : role == Role::Function ? Procedure::Function
                                               : Procedure::Property;
        std::set<std::string> scriptScope = std::move(m_scope);
        m_scope = std::move(taken);
        m_locals = &statement->locals;
        const int withDepth = m_withDepth;
        m_withDepth = 0;
        statement->body = ParseBlock({"end"});
        m_withDepth = withDepth;
        m_locals = nullptr;
        m_scope = std::move(scriptScope);
        ExpectWord("end", 1014, "Expected 'End'");
        if (m_procedure == Procedure::Property) {
            ExpectWord("property", 1050, "Expected 'Property'");
        } else if (statement->isFunction) {
            ExpectWord("function", 1015, "Expected 'Function'");
        } else {
            ExpectWord("sub", 1016, "Expected 'Sub'");
        }
        m_procedure = Procedure::None;
        return statement;
    }

    // After '(': the arguments and the ')'. Where `missing` allows, one may be left out
    // (f(a, , b)) and is passed as missing.
    void ParseArgumentList(ArgumentList& arguments, bool missing = true) {
        if (IsSymbol(")")) {
            Take();
            return;
        }
        while (true) {
            if (IsSymbol(",") || IsSymbol(")")) {
                if (!missing) {
                    Fail(1023, "Expected expression");
                }
                arguments.push_back(std::make_unique<LiteralExpression>(
                    Current().position, LiteralExpression::Type::Missing));
            } else {
                arguments.push_back(ParseExpression());
            }
            if (IsSymbol(")")) {
                Take();
                return;
            }
            if (arguments.size() == 1) {
                m_listComma = Current().position;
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
            ExpressionPtr right = ParseOperators(entry->level + 1);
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

    // - or + and the operand it applies to, before any binary operator.
    ExpressionPtr ParseSigned() {
        const Token sign = Take();
        Nesting nesting(*this);
        const UnaryOperator op = sign.text == "-" ? UnaryOperator::Negate : UnaryOperator::Plus;
        return std::make_unique<UnaryExpression>(sign.position, op, ParseOperand(kSignLevel));
    }

    ExpressionPtr ParsePostfix() {
        const Position at = Current().position;
        ExpressionPtr node;
        bool withMember = false;
        if (IsSymbol(".") && m_withDepth > 0) {
            node = std::make_unique<WithObjectExpression>(at);  // .name in a With block
            withMember = true;
        } else {
            node = ParsePrimary();
        }
        while (IsSymbol(".") && (withMember || !WithMemberHere())) {
            withMember = false;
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
            TakeIndexes(node);
        }
        return node;
    }

    // (arguments) after a call that has its own: what it gives, indexed.
    void TakeIndexes(ExpressionPtr& node) {
        while (IsSymbol("(")) {
            Take();
            auto index = std::make_unique<IndexExpression>(node->position, std::move(node));
            ParseArgumentList(index->arguments);
            node = std::move(index);
        }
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
        if (token.kind == TokenKind::Date) {
            auto node = std::make_unique<LiteralExpression>(at, Type::Date);
            node->number = Take().number;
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
        if (word == "new") {
            Take();
            return std::make_unique<NewExpression>(at, ExpectIdentifier());
        }
        if (word == "me") {
            Take();
            return std::make_unique<MeExpression>(at);
        }
        if (ReservedWords().count(word) != 0) {
            Fail(1023, "Expected expression");
        }
        auto name = std::make_unique<NameExpression>(at, Take().text);
        if (!IsSymbol("(")) {
            return name;
        }
        Take();
        ParseArgumentList(name->arguments);
        name->hasArguments = true;
        ExpressionPtr node = std::move(name);
        TakeIndexes(node);
        return node;
    }

    enum class Procedure { None, Sub, Function, Property };

    std::vector<Token> m_tokens;
    const char* m_stackBase;
    std::size_t m_stackBudget;
    std::size_t m_index = 0;
    int m_depth = 0;
    int m_singleLineIf = 0;
    bool m_subCallArguments = false;
    bool m_topLevel = false;   // the statement being parsed is in the script's own block
    int m_doDepth = 0;         // Do loops around it in its procedure
    int m_forDepth = 0;        // For loops around it in its procedure
    int m_withDepth = 0;       // With blocks around it in its procedure
    Position m_listComma;      // the first comma of the argument list parsed last
    Position m_lastListComma;  // that of the last arguments a statement's chain took
    Procedure m_procedure = Procedure::None;  // while parsing one's body
    std::set<std::string> m_procedures;
    std::set<std::string> m_scope;  // the names declared in the scope being parsed, lower case
    std::vector<std::string>* m_locals = nullptr;  // the procedure's, while parsing one
};

}  // namespace

Block Parse(const std::string& source) {
    return Parser(Tokenize(source)).ParseScript();
}

}  // namespace tavrel::script
