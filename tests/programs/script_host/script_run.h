// Runs a script in-process, as the engine tests do.
#pragma once

#include <string>
#include <vector>

#include "script_interpreter.h"

namespace tavrel::script {

struct Outcome {
    int code;         // the script's exit code; -1 for a syntax error
    std::string out;  // WScript.Echo
    std::string err;  // the report of an unhandled error; "line:number" of a syntax error
};

// CreateObject finds no class unless `factory` is given.
Outcome RunScript(const std::string& source, std::vector<std::string> arguments = {},
                  ObjectFactory factory = {});

}  // namespace tavrel::script
