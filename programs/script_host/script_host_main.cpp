// tavrel-script [//nologo] [//B] SCRIPT.vbs [ARGUMENTS...]: runs a VBScript file of the subset
// in script_syntax.h, creating objects through the registry file (libtavrel-client). The exit
// code is WScript.Quit's, 0 at the end of the script, 1 after a syntax or unhandled runtime error
// (reported on standard error with the line and the HRESULT's meaning).
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "script_interpreter.h"
#include "script_syntax.h"
#include "tavrel/client.h"

namespace {

int Usage() {
    std::cerr << "usage: tavrel-script [//nologo] [//B] SCRIPT.vbs [ARGUMENTS...]\n";
    return 2;
}

HRESULT CreateByProgId(const std::string& progId, IDispatch** object, std::string& explanation) {
    char message[1024] = {};
    const HRESULT hr = TavrelCreateObject(
        progId.c_str(), IID_IDispatch, reinterpret_cast<void**>(object), message, sizeof message);
    explanation = message;
    return hr;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (scriptPath.empty() && argument.rfind("//", 0) == 0) {
            continue;  // host switches such as //nologo: there is no banner to suppress
        }
        if (scriptPath.empty()) {
            scriptPath = argument;
        } else {
            arguments.push_back(argument);
        }
    }
    if (scriptPath.empty()) {
        return Usage();
    }
    std::ifstream file(scriptPath, std::ios::binary);
    if (!file) {
        std::cerr << "tavrel-script: cannot read the script " << scriptPath << "\n";
        return 1;
    }
    std::ostringstream source;
    source << file.rdbuf();
    std::string text = source.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);  // a UTF-8 byte order mark
    }

    tavrel::script::Block script;
    try {
        script = tavrel::script::Parse(text);
    } catch (const tavrel::script::SyntaxError& error) {
        std::cerr << scriptPath << "(" << error.position.line << ", " << error.position.column
                  << "): syntax error " << error.number << ": " << error.what() << "\n";
        return 1;
    }
    int code = 0;
    {
        tavrel::script::Interpreter interpreter(
            {scriptPath, arguments, &std::cout, &std::cerr, &CreateByProgId});
        code = interpreter.Run(script);
    }
    TavrelFreeUnusedLibraries();
    return code;
}
