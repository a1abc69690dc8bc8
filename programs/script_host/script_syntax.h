// The VBScript subset that tavrel-script runs, and the parser that reads it into a syntax tree
// (script_tree.h).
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

#include <string>

#include "script_syntax_error.h"
#include "script_tree.h"

namespace tavrel::script {

// Throws SyntaxError.
Block Parse(const std::string& source);

}  // namespace tavrel::script
