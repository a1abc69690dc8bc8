// The tokens of a script: words, literals, symbols and the ends of statements. Comments (' and
// Rem) and line continuations (" _" at a line's end) leave no tokens.
#pragma once

#include <string>
#include <vector>

#include "script_syntax_error.h"

namespace tavrel::script {

// Date: #...# as days since 30 December 1899 in `number`.
enum class TokenKind { Identifier, String, Integer, Double, Date, Symbol, Colon, Newline, End };

struct Token {
    TokenKind kind;
    std::string text;  // identifiers as written; symbols; string contents; numbers' digits
    long long integer = 0;
    double number = 0;
    Position position;
    bool spaced = false;  // blanks before it: " .name" in a With block starts at its object
};

// The tokens of `source`, ending with one of kind End. Throws SyntaxError.
std::vector<Token> Tokenize(const std::string& source);

}  // namespace tavrel::script
