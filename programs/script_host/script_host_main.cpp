// tavrel-script [//nologo] [//B] [//T:n] [//E:vbscript] [//U] SCRIPT.vbs [ARGUMENTS...]: runs a
// VBScript file, creating objects through the registry file (libtavrel-client) after the host's
// own (Scripting.Dictionary, Scripting.FileSystemObject, WScript.Shell). The exit code is
// WScript.Quit's, 0 at the end of the script, 1 after a syntax or unhandled runtime error
// (reported on standard error as cscript reports it, with the script's full path, the line and
// the column; not under //B) or when //T's seconds run out.
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "script_interpreter.h"
#include "script_names.h"
#include "script_syntax.h"
#include "tavrel/client.h"

namespace {

constexpr const char* kUsage =
    "usage: tavrel-script [//nologo] [//B] [//T:seconds] [//E:vbscript] [//U] SCRIPT.vbs "
    "[ARGUMENTS...]\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

HRESULT CreateByProgId(const std::string& progId, IDispatch** object, std::string& explanation) {
    char message[1024] = {};
    const HRESULT hr = TavrelCreateObject(
        progId.c_str(), IID_IDispatch, reinterpret_cast<void**>(object), message, sizeof message);
    explanation = message;
    return hr;
}

// The message of //T, written from the signal handler: only write(2) and _exit(2) there.
char g_timeoutMessage[4200];
std::size_t g_timeoutLength = 0;

void OnTimeout(int) {
    if (write(STDERR_FILENO, g_timeoutMessage, g_timeoutLength) < 0) {
        // Nothing more can be said.
    }
    _exit(1);
}

struct Switches {
    bool batch = false;
    unsigned timeout = 0;
};

// A host switch; false with a message for one that is not known or takes a wrong value.
bool TakeSwitch(const std::string& argument, Switches& switches) {
    const std::string lower = tavrel::script::Lower(argument);
    if (lower == "//nologo" || lower == "//logo" || lower == "//u" || lower == "//i" ||
        lower == "//s" || lower == "//d" || lower == "//x" || lower == "//h:cscript" ||
        lower == "//h:wscript") {
        return true;  // no banner, UTF-8 either way, nothing to save or debug
    }
    if (lower == "//b") {
        switches.batch = true;
        return true;
    }
    if (lower.rfind("//e:", 0) == 0) {
        if (lower == "//e:vbscript" || lower == "//e:vbs") {
            return true;
        }
        std::cerr << "tavrel-script: " << argument.substr(4)
                  << " is no engine of this host: it runs VBScript only\n";
        return false;
    }
    if (lower.rfind("//t:", 0) == 0) {
        const std::string digits = lower.substr(4);
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            std::cerr << "tavrel-script: //T takes whole seconds up to 32767\n";
            return false;
        }
        switches.timeout = static_cast<unsigned>(std::stoul(digits));
        return switches.timeout <= 32767 ||
               (std::cerr << "tavrel-script: //T takes whole seconds up to 32767\n", false);
    }
    std::cerr << "tavrel-script: unknown switch " << argument << "\n";
    return false;
}

// The script's text; false with a message for a folder, a missing or an unreadable file.
bool ReadScript(const std::string& path, std::string& text) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        std::cerr << "tavrel-script: cannot read the script " << path << ": "
                  << std::strerror(errno) << "\n";
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        std::cerr << "tavrel-script: " << path << " is a folder, not a script\n";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream source;
    if (!file || !(source << file.rdbuf()) || file.bad()) {
        std::cerr << "tavrel-script: cannot read the script " << path << "\n";
        return false;
    }
    text = source.str();
    if (text.empty() && status.st_size > 0) {
        std::cerr << "tavrel-script: cannot read the script " << path << "\n";
        return false;
    }
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);  // a UTF-8 byte order mark
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath;
    std::vector<std::string> arguments;
    Switches switches;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (scriptPath.empty() && argument.rfind("//", 0) == 0) {
            if (argument == "//?") {
                std::cout << kUsage;
                return 0;
            }
            if (!TakeSwitch(argument, switches)) {
                return Usage();
            }
            continue;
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
    std::string text;
    if (!ReadScript(scriptPath, text)) {
        return 1;
    }
    // Errors name the script by its full path, as WScript.ScriptFullName does, whatever folder
    // the script moves to.
    std::error_code noPath;
    const std::filesystem::path full = std::filesystem::absolute(scriptPath, noPath);
    if (!noPath) {
        scriptPath = full.lexically_normal().string();
    }

    // Under //B errors are not shown; the exit code still tells.
    std::ostringstream hidden;
    std::ostream& errors = switches.batch ? static_cast<std::ostream&>(hidden) : std::cerr;
    tavrel::script::Block script;
    try {
        script = tavrel::script::Parse(text);
    } catch (const tavrel::script::SyntaxError& error) {
        errors << tavrel::script::ErrorReport(scriptPath, error);
        return 1;
    }
    if (switches.timeout > 0) {
        g_timeoutLength = static_cast<std::size_t>(
            std::snprintf(g_timeoutMessage, sizeof g_timeoutMessage,
                          "%s: the script ran longer than its %u seconds (//T) and was ended\n",
                          scriptPath.c_str(), switches.timeout));
        g_timeoutLength = std::min(g_timeoutLength, sizeof g_timeoutMessage - 1);
        std::signal(SIGALRM, &OnTimeout);
        alarm(switches.timeout);
    }
    int code = 0;
    {
        // //B shows no prompts: MsgBox and InputBox answer as Enter would.
        tavrel::script::Interpreter interpreter({.scriptPath = scriptPath,
                                                 .arguments = arguments,
                                                 .out = &std::cout,
                                                 .err = &errors,
                                                 .createObject = &CreateByProgId,
                                                 .userDialogs = !switches.batch});
        code = interpreter.Run(script);
    }
    alarm(0);
    TavrelFreeUnusedLibraries();
    return code;
}
