// Runtime errors as VBScript numbers them, and how an HRESULT from an object becomes one.
#pragma once

#include <string>

#include "com_platform.h"
#include "script_syntax_error.h"

namespace tavrel::script {

struct RuntimeError {
    LONG number = 0;          // Err.Number
    std::string description;  // Err.Description
    std::string source;       // Err.Source
    HRESULT hresult = S_OK;   // the object's HRESULT, when one caused the error
    std::string detail;       // what the error is about ('rec.Frobnicate', the ProgID, ...)
    std::string explanation;  // why an object could not be made, as the client library says
    std::string helpFile;     // Err.HelpFile
    LONG helpContext = 0;     // Err.HelpContext
    Position position;
};

// The sources of the engine's own errors, as scripts read them from Err.Source and find them in
// the report of an unhandled error.
inline constexpr const char* kRuntimeErrorSource = "Microsoft VBScript runtime error";
inline constexpr const char* kCompilationErrorSource = "Microsoft VBScript compilation error";

// VBScript's own runtime errors.
RuntimeError HostError(int number, const std::string& detail = {});
// Text given to Execute, ExecuteGlobal or Eval that does not parse.
RuntimeError CompilationError(const SyntaxError& error, const std::string& detail);
// An HRESULT from an object or from creation, as VBScript reports it: DISP_E_UNKNOWNNAME and
// DISP_E_MEMBERNOTFOUND become 438, DISP_E_BADPARAMCOUNT 450, DISP_E_TYPEMISMATCH 13, ...;
// others keep the HRESULT as the number.
RuntimeError ObjectError(HRESULT hr, const std::string& detail = {});

// An unhandled error as the script host reports it on standard error, one line:
// "PATH(LINE, COLUMN) SOURCE: DESCRIPTION[: 'DETAIL']", "(null)" for an empty source and the
// HRESULT's text (or its number) for an empty description; an error from an object adds a second
// line with the HRESULT and, where there is one, the client library's explanation.
std::string ErrorReport(const std::string& scriptPath, const RuntimeError& error);
std::string ErrorReport(const std::string& scriptPath, const SyntaxError& error);

// Ends the script with an exit code (WScript.Quit).
struct QuitRequest {
    int code;
};

}  // namespace tavrel::script
