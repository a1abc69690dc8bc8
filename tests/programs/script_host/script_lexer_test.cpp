// The lexer on its own: what each piece of text becomes, where it is, and text it refuses.
#include <gtest/gtest.h>

#include "script_lexer.h"

namespace tavrel::script {
namespace {

// The tokens as one line: kinds with what they hold, the final End left out.
std::string Spell(const std::vector<Token>& tokens) {
    std::string text;
    for (const Token& token : tokens) {
        std::string spelled;
        switch (token.kind) {
            case TokenKind::Identifier:
                spelled = "id(" + token.text + ")";
                break;
            case TokenKind::String:
                spelled = "str(" + token.text + ")";
                break;
            case TokenKind::Integer:
                spelled = "int(" + std::to_string(token.integer) + ")";
                break;
            case TokenKind::Double:
                spelled = "dbl(" + std::to_string(token.number) + ")";
                break;
            case TokenKind::Date:
                spelled = "date(" + std::to_string(token.number) + ")";
                break;
            case TokenKind::Symbol:
                spelled = "sym(" + token.text + ")";
                break;
            case TokenKind::Colon:
                spelled = ":";
                break;
            case TokenKind::Newline:
                spelled = "nl";
                break;
            case TokenKind::End:
                continue;
        }
        text += (text.empty() ? "" : " ") + spelled;
    }
    return text;
}

TEST(ScriptLexer, TextBecomesTokens) {
    const struct {
        const char* source;
        const char* tokens;
    } cases[] = {
        {"Set x = y", "id(Set) id(x) sym(=) id(y)"},
        {"a<=b<>c>=d<e>f",
         "id(a) sym(<=) id(b) sym(<>) id(c) sym(>=) id(d) sym(<) id(e) sym(>) id(f)"},
        {"a&b+c-d*e/f\\g^h",
         "id(a) sym(&) id(b) sym(+) id(c) sym(-) id(d) sym(*) id(e) sym(/) "
         "id(f) sym(\\) id(g) sym(^) id(h)"},
        {"o.m(1, 2)", "id(o) sym(.) id(m) sym(() int(1) sym(,) int(2) sym())"},
        {"my_name1", "id(my_name1)"},
        {"\"say \"\"hi\"\"\" \"\"", "str(say \"hi\") str()"},
        {"&HFF &hff &HFFFF &H8000 &H10000& &HFFFFFFFF",
         "int(255) int(255) int(-1) int(-32768) "
         "int(65536) int(-1)"},
        {"= .5 1.5 1E+2 2e-1 7",
         "sym(=) dbl(0.500000) dbl(1.500000) dbl(100.000000) dbl(0.200000) int(7)"},
        {"2147483647 2147483648", "int(2147483647) dbl(2147483648.000000)"},
        // After a value, a dot is a member access, not the start of a number.
        {"f(1).5 x.5", "id(f) sym(() int(1) sym()) sym(.) int(5) id(x) sym(.) int(5)"},
        {"a : b", "id(a) : id(b)"},
        {"a ' note\nb", "id(a) nl id(b)"},
        {"Rem note\nx = rem", "nl id(x) sym(=) id(rem)"},
        {"a : Rem note", "id(a) :"},
        {"a _\n  b _ \r\n c", "id(a) id(b) id(c)"},
        {"a\r\nb\rc\n\nd", "id(a) nl id(b) nl id(c) nl nl id(d)"},
        {"", ""},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Spell(Tokenize(entry.source)), entry.tokens) << entry.source;
    }
}

TEST(ScriptLexer, TokensKnowTheirLineAndColumn) {
    const std::vector<Token> tokens = Tokenize("x = 1\r\n  yy _\n\t\"s\"\r z");
    const struct {
        const char* text;
        int line;
        int column;
    } expected[] = {{"x", 1, 1}, {"=", 1, 3}, {"1", 1, 5}, {"", 1, 6}, {"yy", 2, 3},
                    {"s", 3, 2}, {"", 3, 5},  {"z", 4, 2}, {"", 4, 3}};
    ASSERT_EQ(tokens.size(), std::size(expected));
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].text, expected[i].text) << i;
        EXPECT_EQ(tokens[i].position.line, expected[i].line) << i;
        EXPECT_EQ(tokens[i].position.column, expected[i].column) << i;
    }
    EXPECT_EQ(tokens.back().kind, TokenKind::End);
}

TEST(ScriptLexer, RefusedTextNamesItsPlaceAndNumber) {
    const struct {
        const char* source;
        int line;
        int column;
        int number;
    } cases[] = {
        {"x = \"open", 1, 5, 1033},      {"\"a\nb\"", 1, 1, 1033},     {"x = #1/2", 1, 5, 1032},
        {"x = 1 ?", 1, 7, 1032},         {"\n  \xC3\xA9", 2, 3, 1032}, {"x = &H", 1, 5, 1002},
        {"x = &H123456789", 1, 5, 1002}, {"x = 12abc", 1, 7, 1025},    {"x = 1E", 1, 6, 1025},
        {"x = 1E+400", 1, 5, 6},
    };
    for (const auto& entry : cases) {
        try {
            Tokenize(entry.source);
            ADD_FAILURE() << entry.source;
        } catch (const SyntaxError& error) {
            EXPECT_EQ(error.position.line, entry.line) << entry.source;
            EXPECT_EQ(error.position.column, entry.column) << entry.source;
            EXPECT_EQ(error.number, entry.number) << entry.source;
        }
    }
}

}  // namespace
}  // namespace tavrel::script
