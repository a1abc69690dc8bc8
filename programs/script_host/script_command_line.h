// A command line as Windows programs split it into arguments, for WScript.Shell's Run and Exec:
// the program named first, then its arguments; no shell is involved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrel::script {

// Blanks separate the words; double quotes group blanks into one; inside a word 2n backslashes
// before a quote are n backslashes and the quote groups, 2n+1 are n and a literal quote; "" inside
// quotes is a literal quote; other backslashes are themselves. The program's name (the first
// word) takes quotes only as grouping, never backslashes as escapes. Empty for a blank line.
std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace tavrel::script
