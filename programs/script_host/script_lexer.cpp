// The lexer: a script's text as tokens, with VBScript's syntax error numbers and texts.
#include "script_lexer.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "script_dates.h"
#include "script_names.h"

namespace tavrel::script {
namespace {

class Lexer {
  public:
    explicit Lexer(const std::string& source) : m_source(source) {}

    std::vector<Token> Tokens() {
        std::vector<Token> tokens;
        while (true) {
            const std::size_t before = m_pos;
            Token token = Next(tokens.empty() ? TokenKind::Newline : tokens.back().kind);
            token.spaced =
                before < m_source.size() && (m_source[before] == ' ' || m_source[before] == '\t');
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

    // Spaces, comments and " _" line continuations, none of them tokens.
    void SkipBlanks() {
        while (true) {
            while (Peek() == ' ' || Peek() == '\t') {
                ++m_pos;
            }
            if (Peek() == '\'') {
                SkipToLineEnd();
                continue;
            }
            if (!TakeContinuation()) {
                return;
            }
        }
    }

    // " _" at the end of a line joins the next line.
    bool TakeContinuation() {
        if (Peek() != '_' || std::isalnum(static_cast<unsigned char>(Peek(1))) || Peek(1) == '_') {
            return false;
        }
        std::size_t after = m_pos + 1;
        while (after < m_source.size() && (m_source[after] == ' ' || m_source[after] == '\t')) {
            ++after;
        }
        if (after < m_source.size() && m_source[after] != '\n' && m_source[after] != '\r') {
            return false;
        }
        m_pos = after;
        TakeLineBreak();
        return true;
    }

    // Whether the previous token ends a value, so that "." and "&" that follow are operators.
    bool AfterValue(TokenKind previous) const {
        return previous == TokenKind::Identifier || previous == TokenKind::String ||
               previous == TokenKind::Integer || previous == TokenKind::Double ||
               (previous == TokenKind::Symbol && m_lastSymbol == ")");
    }

    Token Next(TokenKind previous) {
        SkipBlanks();
        const Position where = Here();
        if (AtEnd()) {
            return {TokenKind::End, "", 0, 0, where};
        }
        if (TakeLineBreak()) {
            return {TokenKind::Newline, "", 0, 0, where};
        }
        const char c = Peek();
        const bool afterValue = AfterValue(previous);
        if (std::isalpha(static_cast<unsigned char>(c))) {
            return Name(where, previous);
        }
        if (c == '"') {
            return StringLiteral(where);
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && !afterValue && std::isdigit(static_cast<unsigned char>(Peek(1))))) {
            return Number(where);
        }
        if (c == '&' && (Peek(1) == 'H' || Peek(1) == 'h')) {
            return Radix(where, 16);
        }
        if (c == '&' && (Peek(1) == 'O' || Peek(1) == 'o' ||
                         (!afterValue && Peek(1) >= '0' && Peek(1) <= '7'))) {
            return Radix(where, 8);
        }
        if (c == '#') {
            return DateLiteral(where);
        }
        return Operator(where);
    }

    // A name or keyword; "Rem" opening a statement is a comment to the line's end.
    Token Name(Position where, TokenKind previous) {
        std::string word;
        while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_') {
            word += m_source[m_pos++];
        }
        const bool statementStart = previous == TokenKind::Newline || previous == TokenKind::Colon;
        if (statementStart && Lower(word) == "rem") {
            SkipToLineEnd();
            return Next(previous);
        }
        return {TokenKind::Identifier, word, 0, 0, where};
    }

    // "..." with "" for a quote inside; a string never spans lines.
    Token StringLiteral(Position where) {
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
                return {TokenKind::String, text, 0, 0, where};
            }
            text += m_source[m_pos++];
        }
    }

    // ":" and the operator and punctuation symbols, longest first.
    Token Operator(Position where) {
        if (Peek() == ':') {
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
        Fail(where, 1032, std::string("Invalid character '") + Peek() + "'");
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

    // &H hexadecimal or &O (or plain &) octal.
    Token Radix(Position where, int radix) {
        ++m_pos;
        if (Peek() == 'H' || Peek() == 'h' || Peek() == 'O' || Peek() == 'o') {
            ++m_pos;
        }
        std::string digits;
        const auto isDigit = [&](char d) {
            return radix == 16 ? std::isxdigit(static_cast<unsigned char>(d)) != 0
                               : (d >= '0' && d <= '7');
        };
        while (isDigit(Peek())) {
            digits += m_source[m_pos++];
        }
        if (Peek() == '&') {
            ++m_pos;
        }
        while (!digits.empty() && digits.size() > 1 && digits[0] == '0') {
            digits.erase(0, 1);
        }
        const std::size_t longest = radix == 16 ? 8 : 11;
        if (digits.empty() || digits.size() > longest ||
            (radix == 8 && digits.size() == 11 && digits[0] > '3')) {
            Fail(where, 1002, "Syntax error");
        }
        const auto value = std::stoull(digits, nullptr, radix);
        // As VBScript reads them: what fits 16 bits an Integer, else a Long (two's complement).
        long long integer = 0;
        if (value <= 0xFFFF) {
            integer = static_cast<short>(static_cast<unsigned short>(value));
        } else {
            integer = static_cast<int>(static_cast<unsigned int>(value));
        }
        Token token{TokenKind::Integer, (radix == 16 ? "&H" : "&O") + digits, integer,
                    static_cast<double>(integer), where};
        return token;
    }

    Token DateLiteral(Position where) {
        ++m_pos;
        std::string text;
        while (!AtEnd() && Peek() != '#' && Peek() != '\n' && Peek() != '\r') {
            text += m_source[m_pos++];
        }
        if (Peek() != '#') {
            Fail(where, 1032, "Invalid character");
        }
        ++m_pos;
        double date = 0;
        if (!ParseDateText(text, date)) {
            Fail(where, 1002, "Syntax error");
        }
        return {TokenKind::Date, text, 0, date, where};
    }

    const std::string& m_source;
    std::size_t m_pos = 0;
    std::size_t m_lineStart = 0;
    int m_line = 1;
    std::string m_lastSymbol;
};

}  // namespace

std::vector<Token> Tokenize(const std::string& source) {
    return Lexer(source).Tokens();
}

}  // namespace tavrel::script
