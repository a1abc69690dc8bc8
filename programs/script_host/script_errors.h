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
    std::string helpFile;     // Err.HelpFile
    LONG helpContext = 0;     // Err.HelpContext
    Position position;
};

// VBScript's own runtime errors.
RuntimeError HostError(int number, const std::string& detail = {});
// An HRESULT from an object or from creation, as VBScript reports it: DISP_E_UNKNOWNNAME and
// DISP_E_MEMBERNOTFOUND become 438, DISP_E_BADPARAMCOUNT 450, DISP_E_TYPEMISMATCH 13, ...;
// others keep the HRESULT as the number.
RuntimeError ObjectError(HRESULT hr, const std::string& detail = {});

// Ends the script with an exit code (WScript.Quit).
struct QuitRequest {
    int code;
};

}  // namespace tavrel::script
