// Lexer and recursive-descent parser of the VBScript subset. Errors carry VBScript's syntax
// error numbers and texts; nothing here runs the script.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "script_syntax.h"

namespace tavrel::script {
namespace {

// Deeper nesting than this is refused instead of exhausting the stack.
constexpr int kMaxNesting = 200;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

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

enum class TokenKind { Identifier, String, Integer, Double, Symbol, Colon, Newline, End };

struct Token {
    TokenKind kind;
    std::string text;  // identifiers as written; symbols; string contents
    long long integer = 0;
    double number = 0;
    Position position;
};

class Lexer {
  public:
    explicit Lexer(const std::string& source) : m_source(source) {}

    std::vector<Token> Tokens() {
        std::vector<Token> tokens;
        while (true) {
            Token token = Next(tokens.empty() ? TokenKind::Newline : tokens.back().kind);
            tokens.push_back(token);
            if (token.kind == TokenKind::End) {
                return tokens;
            }
        }
    }

  private:
    [[noreturn]] void Fail(Position where, int number, const std::string& text) const {
        throw SyntaxError(where, number, text);
    }

    Position Here() const { return {m_line, static_cast<int>(m_pos - m_lineStart) + 1}; }
    bool AtEnd() const { return m_pos >= m_source.size(); }
    char Peek(std::size_t ahead = 0) const {
        return m_pos + ahead < m_source.size() ? m_source[m_pos + ahead] : '\0';
    }

    void SkipToLineEnd() {
        while (!AtEnd() && Peek() != '\n' && Peek() != '\r') {
            ++m_pos;
        }
    }

    // A line break: \n, \r\n or \r.
    bool TakeLineBreak() {
        if (Peek() == '\r') {
            ++m_pos;
            if (Peek() == '\n') {
                ++m_pos;
            }
        } else if (Peek() == '\n') {
            ++m_pos;
        } else {
            return false;
        }
        ++m_line;
        m_lineStart = m_pos;
        return true;
    }

    Token Next(TokenKind previous) {
        while (true) {
            while (Peek() == ' ' || Peek() == '\t') {
                ++m_pos;
            }
            if (Peek() == '\'') {
                SkipToLineEnd();
                continue;
            }
            // " _" at the end of a line joins the next line.
            if (Peek() == '_' && !std::isalnum(static_cast<unsigned char>(Peek(1))) &&
                Peek(1) != '_') {
                std::size_t after = m_pos + 1;
                while (after < m_source.size() &&
                       (m_source[after] == ' ' || m_source[after] == '\t')) {
                    ++after;
                }
                if (after >= m_source.size() || m_source[after] == '\n' ||
                    m_source[after] == '\r') {
                    m_pos = after;
                    TakeLineBreak();
                    continue;
                }
            }
            break;
        }
        const Position where = Here();
        if (AtEnd()) {
            return {TokenKind::End, "", 0, 0, where};
        }
        if (TakeLineBreak()) {
            return {TokenKind::Newline, "", 0, 0, where};
        }
        const char c = Peek();
        if (std::isalpha(static_cast<unsigned char>(c))) {
            std::string word;
            while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_') {
                word += m_source[m_pos++];
            }
            const bool statementStart =
                previous == TokenKind::Newline || previous == TokenKind::Colon;
            if (statementStart && Lower(word) == "rem") {
                SkipToLineEnd();
                return Next(previous);
            }
            return {TokenKind::Identifier, word, 0, 0, where};
        }
        if (c == '"') {
            ++m_pos;
            std::string text;
            while (true) {
                if (AtEnd() || Peek() == '\n' || Peek() == '\r') {
                    Fail(where, 1033, "Unterminated string constant");
                }
                if (Peek() == '"') {
                    if (Peek(1) == '"') {
                        text += '"';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                text += m_source[m_pos++];
            }
            return {TokenKind::String, text, 0, 0, where};
        }
        const bool afterValue = previous == TokenKind::Identifier ||
                                previous == TokenKind::String || previous == TokenKind::Integer ||
                                previous == TokenKind::Double ||
                                (previous == TokenKind::Symbol && m_lastSymbol == ")");
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && !afterValue && std::isdigit(static_cast<unsigned char>(Peek(1))))) {
            return Number(where);
        }
        if (c == '&' && (Peek(1) == 'H' || Peek(1) == 'h')) {
            return Hexadecimal(where);
        }
        if (c == ':') {
            ++m_pos;
            return {TokenKind::Colon, ":", 0, 0, where};
        }
        for (const char* symbol : {"<>", "<=", ">=", "=", "<", ">", "(", ")", ",", ".", "&", "+",
                                   "-", "*", "/", "\\", "^"}) {
            const std::size_t length = std::char_traits<char>::length(symbol);
            if (m_source.compare(m_pos, length, symbol) == 0) {
                m_pos += length;
                m_lastSymbol = symbol;
                return {TokenKind::Symbol, symbol, 0, 0, where};
            }
        }
        Fail(where, 1032, std::string("Invalid character '") + c + "'");
    }

    Token Number(Position where) {
        std::string digits;
        bool isDouble = false;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
            digits += m_source[m_pos++];
        }
        if (Peek() == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))) {
            isDouble = true;
            digits += m_source[m_pos++];
            while (std::isdigit(static_cast<unsigned char>(Peek()))) {
                digits += m_source[m_pos++];
            }
        }
        if ((Peek() == 'E' || Peek() == 'e') &&
            (std::isdigit(static_cast<unsigned char>(Peek(1))) ||
             ((Peek(1) == '+' || Peek(1) == '-') &&
              std::isdigit(static_cast<unsigned char>(Peek(2)))))) {
            isDouble = true;
            digits += m_source[m_pos++];
            digits += m_source[m_pos++];
            while (std::isdigit(static_cast<unsigned char>(Peek()))) {
                digits += m_source[m_pos++];
            }
        }
        if (std::isalpha(static_cast<unsigned char>(Peek())) || Peek() == '_') {
            Fail(Here(), 1025, "Expected end of statement");
        }
        Token token{TokenKind::Double, digits, 0, 0, where};
        const double value = std::strtod(digits.c_str(), nullptr);
        if (!std::isfinite(value)) {
            Fail(where, 6, "Overflow");
        }
        token.number = value;
        if (!isDouble && value <= 2147483647.0) {
            token.kind = TokenKind::Integer;
            token.integer = std::stoll(digits);
        }
        return token;
    }

    Token Hexadecimal(Position where) {
        m_pos += 2;
        std::string digits;
        while (std::isxdigit(static_cast<unsigned char>(Peek()))) {
            digits += m_source[m_pos++];
        }
        if (Peek() == '&') {
            ++m_pos;
        }
        if (digits.empty() || digits.size() > 8) {
            Fail(where, 1002, "Syntax error");
        }
        const auto value = std::stoull(digits, nullptr, 16);
        // As VBScript reads them: up to 4 digits an Integer, else a Long (two's complement).
        long long integer = 0;
        if (digits.size() <= 4) {
            integer = static_cast<short>(static_cast<unsigned short>(value));
        } else {
            integer = static_cast<int>(static_cast<unsigned int>(value));
        }
        Token token{TokenKind::Integer, "&H" + digits, integer, static_cast<double>(integer),
                    where};
        return token;
    }

    const std::string& m_source;
    std::size_t m_pos = 0;
    std::size_t m_lineStart = 0;
    int m_line = 1;
    std::string m_lastSymbol;
};

class Parser {
  public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    Block ParseScript() {
        SkipSeparators();
        if (IsWord("option")) {
            StatementPtr option = NewStatement(Statement::Kind::OptionExplicit);
            Take();
            ExpectWord("explicit", 1002, "Syntax error");
            EndOfStatement();
            m_script.push_back(std::move(option));
        }
        Block body = ParseBlock({});
        for (auto& statement : body) {
            m_script.push_back(std::move(statement));
        }
        return std::move(m_script);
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

    StatementPtr NewStatement(Statement::Kind kind) const {
        auto statement = std::make_unique<Statement>();
        statement->kind = kind;
        statement->position = Current().position;
        return statement;
    }
    ExpressionPtr NewExpression(Expression::Kind kind, Position where) const {
        auto expression = std::make_unique<Expression>();
        expression->kind = kind;
        expression->position = where;
        return expression;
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
        const std::string word = Lower(Current().text);
        if (word == "dim") {
            StatementPtr dim = NewStatement(Statement::Kind::Dim);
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
        if (word == "set") {
            StatementPtr assign = NewStatement(Statement::Kind::Assign);
            Take();
            assign->isSet = true;
            assign->target = ParseReference();
            ExpectSymbol("=", 1011, "Expected '='");
            assign->value = ParseExpression();
            return assign;
        }
        if (word == "call") {
            StatementPtr call = NewStatement(Statement::Kind::Call);
            Take();
            ExpressionPtr callee = ParseReference();
            if (IsSymbol("(")) {
                Take();
                ParseArgumentList(callee->arguments);
                callee->hasArguments = true;
            }
            call->arguments = std::move(callee->arguments);
            callee->hasArguments = false;
            call->target = std::move(callee);
            return call;
        }
        if (word == "if") {
            return ParseIf();
        }
        if (word == "for") {
            return ParseFor();
        }
        if (word == "do") {
            return ParseDo();
        }
        if (word == "exit") {
            return ParseExit();
        }
        if (word == "sub" || word == "function" || word == "public" || word == "private") {
            return ParseProcedure();
        }
        if (word == "loop") {
            Fail(1038, "'loop' without 'do'");
        }
        if (word == "on") {
            StatementPtr onError = NewStatement(Statement::Kind::OnErrorResumeNext);
            Take();
            ExpectWord("error", 1002, "Syntax error");
            if (IsWord("resume")) {
                Take();
                ExpectWord("next", 1002, "Syntax error");
            } else if (IsWord("goto")) {
                Take();
                if (Current().kind != TokenKind::Integer || Current().integer != 0) {
                    Fail(1002, "Syntax error (only On Error GoTo 0 is supported)");
                }
                Take();
                onError->kind = Statement::Kind::OnErrorGoto0;
            } else {
                Fail(1002, "Syntax error");
            }
            return onError;
        }
        if (word == "option") {
            Fail(1002, "Syntax error (Option Explicit must come first)");
        }
        if (ReservedWords().count(word) != 0) {
            Fail(1002, "Syntax error ('" + Current().text + "' is not supported by this host)");
        }
        ExpressionPtr reference = ParseReference();
        if (IsSymbol("=")) {
            StatementPtr assign = NewStatement(Statement::Kind::Assign);
            assign->position = reference->position;
            Take();
            assign->target = std::move(reference);
            assign->value = ParseExpression();
            return assign;
        }
        StatementPtr call = NewStatement(Statement::Kind::Call);
        call->position = reference->position;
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
        ExpressionPtr reference = NewExpression(Expression::Kind::Name, where);
        reference->text = ExpectIdentifier();
        while (IsSymbol(".")) {
            Take();
            ExpressionPtr member = NewExpression(Expression::Kind::Member, where);
            if (Current().kind != TokenKind::Identifier) {
                Fail(1010, "Expected identifier");
            }
            member->text = Take().text;
            member->object = std::move(reference);
            reference = std::move(member);
        }
        return reference;
    }

    StatementPtr ParseIf() {
        StatementPtr statement = NewStatement(Statement::Kind::If);
        Take();
        statement->conditions.push_back(ParseExpression());
        ExpectWord("then", 1017, "Expected 'Then'");
        if (Current().kind != TokenKind::Newline && Current().kind != TokenKind::End) {
            // One line: statements up to Else or the line end.
            ++m_singleLineIf;
            statement->branches.push_back(ParseLineStatements());
            if (IsWord("else")) {
                Take();
                statement->elseBlock = ParseLineStatements();
            }
            --m_singleLineIf;
            return statement;
        }
        statement->branches.push_back(ParseBlock({"elseif", "else", "end"}));
        while (IsWord("elseif")) {
            Take();
            statement->conditions.push_back(ParseExpression());
            ExpectWord("then", 1017, "Expected 'Then'");
            statement->branches.push_back(ParseBlock({"elseif", "else", "end"}));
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
        StatementPtr statement = NewStatement(Statement::Kind::For);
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
        StatementPtr statement = NewStatement(Statement::Kind::Do);
        Take();
        const auto condition = [&] {
            statement->untilCondition = IsWord("until");
            Take();
            statement->conditions.push_back(ParseExpression());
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
            if (!statement->conditions.empty()) {
                Fail(1025, "Expected end of statement (a Do loop has one condition)");
            }
            statement->testAtEnd = true;
            condition();
        }
        return statement;
    }

    StatementPtr ParseExit() {
        StatementPtr statement = NewStatement(Statement::Kind::Exit);
        Take();
        const std::string what =
            Current().kind == TokenKind::Identifier ? Lower(Current().text) : "";
        const bool valid = (what == "do" && m_doDepth > 0) || (what == "for" && m_forDepth > 0) ||
                           ((what == "sub" || what == "function") && m_procedure == what);
        if (!valid) {
            Fail(1039, "Invalid 'exit' statement");
        }
        Take();
        statement->exitFrom = what;
        return statement;
    }

    // [Public|Private] Sub|Function name[(parameters)] ... End Sub|Function, at the top level.
    StatementPtr ParseProcedure() {
        StatementPtr statement = NewStatement(Statement::Kind::Procedure);
        if (!m_topLevel) {
            Fail(1002, "Syntax error (a Sub or Function is defined outside other statements)");
        }
        if (IsWord("public") || IsWord("private")) {
            Take();
        }
        if (!IsWord("sub") && !IsWord("function")) {
            Fail(1002, "Syntax error (Public and Private only declare a Sub or Function here)");
        }
        const std::string kind = Lower(Take().text);
        statement->isFunction = kind == "function";
        statement->variable = ExpectIdentifier();
        std::set<std::string> taken = {Lower(statement->variable)};
        if (!m_procedures.insert(Lower(statement->variable)).second) {
            Fail(1041, "Name redefined");
        }
        if (IsSymbol("(")) {
            Take();
            while (!IsSymbol(")")) {
                if (!statement->names.empty()) {
                    ExpectSymbol(",", 1006, "Expected ')'");
                }
                bool byValue = false;
                if (IsWord("byval") || IsWord("byref")) {
                    byValue = IsWord("byval");
                    Take();
                }
                const std::string parameter = ExpectIdentifier();
                if (!taken.insert(Lower(parameter)).second) {
                    Fail(1041, "Name redefined");
                }
                if (IsSymbol("(")) {
                    Fail(1006, "Expected ')' (array parameters are not supported)");
                }
                statement->names.push_back(parameter);
                statement->byValue.push_back(byValue);
            }
            Take();
        }
        EndOfStatement();
        m_procedure = kind;
        statement->body = ParseBlock({"end"});
        m_procedure.clear();
        ExpectWord("end", 1014, "Expected 'End'");
        if (statement->isFunction) {
            ExpectWord("function", 1015, "Expected 'Function'");
        } else {
            ExpectWord("sub", 1016, "Expected 'Sub'");
        }
        return statement;
    }

    void ParseArgumentList(std::vector<ExpressionPtr>& arguments) {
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

    ExpressionPtr Binary(const std::string& op, ExpressionPtr left, ExpressionPtr right,
                         Position at) {
        ExpressionPtr node = NewExpression(Expression::Kind::Binary, at);
        node->text = op;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    ExpressionPtr ParseExpression() {
        Nesting nesting(*this);
        return ParseWordOperators(0);
    }

    // Xor, Or, And (loosest first), then Not.
    ExpressionPtr ParseWordOperators(int level) {
        static const char* const kLevels[] = {"xor", "or", "and"};
        if (level == 3) {
            if (IsWord("not")) {
                const Position at = Current().position;
                Take();
                Nesting nesting(*this);
                ExpressionPtr node = NewExpression(Expression::Kind::Unary, at);
                node->text = "not";
                node->left = ParseWordOperators(3);
                return node;
            }
            return ParseComparison();
        }
        ExpressionPtr left = ParseWordOperators(level + 1);
        while (IsWord(kLevels[level])) {
            const Position at = Current().position;
            Take();
            left = Binary(kLevels[level], std::move(left), ParseWordOperators(level + 1), at);
        }
        return left;
    }

    ExpressionPtr ParseComparison() {
        ExpressionPtr left = ParseConcatenation();
        while (IsSymbol("=") || IsSymbol("<>") || IsSymbol("<") || IsSymbol(">") ||
               IsSymbol("<=") || IsSymbol(">=")) {
            const Token op = Take();
            left = Binary(op.text, std::move(left), ParseConcatenation(), op.position);
        }
        return left;
    }

    ExpressionPtr ParseConcatenation() {
        ExpressionPtr left = ParseAdditive();
        while (IsSymbol("&")) {
            const Token op = Take();
            left = Binary("&", std::move(left), ParseAdditive(), op.position);
        }
        return left;
    }

    ExpressionPtr ParseAdditive() {
        ExpressionPtr left = ParseModulo();
        while (IsSymbol("+") || IsSymbol("-")) {
            const Token op = Take();
            left = Binary(op.text, std::move(left), ParseModulo(), op.position);
        }
        return left;
    }

    ExpressionPtr ParseModulo() {
        ExpressionPtr left = ParseIntegerDivision();
        while (IsWord("mod")) {
            const Token op = Take();
            left = Binary("mod", std::move(left), ParseIntegerDivision(), op.position);
        }
        return left;
    }

    ExpressionPtr ParseIntegerDivision() {
        ExpressionPtr left = ParseMultiplicative();
        while (IsSymbol("\\")) {
            const Token op = Take();
            left = Binary("\\", std::move(left), ParseMultiplicative(), op.position);
        }
        return left;
    }

    ExpressionPtr ParseMultiplicative() {
        ExpressionPtr left = ParseUnary();
        while (IsSymbol("*") || IsSymbol("/")) {
            const Token op = Take();
            left = Binary(op.text, std::move(left), ParseUnary(), op.position);
        }
        return left;
    }

    ExpressionPtr ParseUnary() {
        if (IsSymbol("-") || IsSymbol("+")) {
            const Token op = Take();
            Nesting nesting(*this);
            ExpressionPtr node = NewExpression(Expression::Kind::Unary, op.position);
            node->text = op.text;
            node->left = ParseUnary();
            return node;
        }
        return ParsePower();
    }

    ExpressionPtr ParsePower() {
        ExpressionPtr left = ParsePostfix();
        while (IsSymbol("^")) {
            const Token op = Take();
            ExpressionPtr right;
            if (IsSymbol("-") || IsSymbol("+")) {
                right = ParseUnary();
            } else {
                right = ParsePostfix();
            }
            left = Binary("^", std::move(left), std::move(right), op.position);
        }
        return left;
    }

    ExpressionPtr ParsePostfix() {
        const Position at = Current().position;
        ExpressionPtr node = ParsePrimary();
        while (IsSymbol(".")) {
            Take();
            if (Current().kind != TokenKind::Identifier) {
                Fail(1010, "Expected identifier");
            }
            ExpressionPtr member = NewExpression(Expression::Kind::Member, at);
            member->text = Take().text;
            member->object = std::move(node);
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
        if (token.kind == TokenKind::String) {
            ExpressionPtr node = NewExpression(Expression::Kind::Literal, at);
            node->literal = LiteralKind::String;
            node->text = Take().text;
            return node;
        }
        if (token.kind == TokenKind::Integer || token.kind == TokenKind::Double) {
            ExpressionPtr node = NewExpression(Expression::Kind::Literal, at);
            node->literal =
                token.kind == TokenKind::Integer ? LiteralKind::Integer : LiteralKind::Double;
            node->integer = token.integer;
            node->number = token.number;
            Take();
            return node;
        }
        if (IsSymbol("(")) {
            Take();
            Nesting nesting(*this);
            ExpressionPtr node = NewExpression(Expression::Kind::Parenthesized, at);
            node->left = ParseExpression();
            if (subCallStart && IsSymbol(",")) {
                Fail(1044, "Cannot use parentheses when calling a Sub");
            }
            ExpectSymbol(")", 1006, "Expected ')'");
            return node;
        }
        if (token.kind != TokenKind::Identifier) {
            Fail(1023, "Expected expression");
        }
        const std::string word = Lower(token.text);
        static const struct {
            const char* word;
            LiteralKind kind;
            bool value;
        } kWords[] = {{"true", LiteralKind::Boolean, true},
                      {"false", LiteralKind::Boolean, false},
                      {"empty", LiteralKind::Empty, false},
                      {"null", LiteralKind::Null, false},
                      {"nothing", LiteralKind::Nothing, false}};
        for (const auto& entry : kWords) {
            if (word == entry.word) {
                Take();
                ExpressionPtr node = NewExpression(Expression::Kind::Literal, at);
                node->literal = entry.kind;
                node->boolean = entry.value;
                return node;
            }
        }
        if (ReservedWords().count(word) != 0) {
            Fail(1023, "Expected expression");
        }
        ExpressionPtr node = NewExpression(Expression::Kind::Name, at);
        node->text = Take().text;
        if (IsSymbol("(")) {
            Take();
            ParseArgumentList(node->arguments);
            node->hasArguments = true;
        }
        return node;
    }

    std::vector<Token> m_tokens;
    std::size_t m_index = 0;
    int m_depth = 0;
    int m_singleLineIf = 0;
    bool m_subCallArguments = false;
    bool m_topLevel = false;  // the statement being parsed is in the script's own block
    int m_doDepth = 0;        // Do loops around it in its procedure
    int m_forDepth = 0;       // For loops around it in its procedure
    std::string m_procedure;  // "sub" or "function" while parsing one's body
    std::set<std::string> m_procedures;
    Block m_script;
};

}  // namespace

Block Parse(const std::string& source) {
    return Parser(Lexer(source).Tokens()).ParseScript();
}

}  // namespace tavrel::script
