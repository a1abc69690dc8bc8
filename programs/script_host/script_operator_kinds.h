// The operators of the language: the parser resolves each to one of these once, and the values
// compute on them.
#pragma once

namespace tavrel::script {

enum class BinaryOperator {
    Power,           // ^
    Multiply,        // *
    Divide,          // /
    IntegerDivide,   // '\'
    Modulo,          // Mod
    Add,             // +
    Subtract,        // -
    Concatenate,     // &
    Equal,           // =
    NotEqual,        // <>
    Less,            // <
    Greater,         // >
    LessOrEqual,     // <=
    GreaterOrEqual,  // >=
    And,
    Or,
    Xor,
    Eqv,
    Imp,
    Is  // object identity
};

enum class UnaryOperator { Negate, Plus, Not };

}  // namespace tavrel::script
