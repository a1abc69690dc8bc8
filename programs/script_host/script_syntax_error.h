// Where a script's text is, and the error for a script that is not in the subset.
#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace tavrel::script
