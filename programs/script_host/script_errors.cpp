#include "script_errors.h"

#include <cstdio>

#include "hresult_text.h"

namespace tavrel::script {
namespace {

const char* HostText(int number) {
    switch (number) {
        case 5:
            return "Invalid procedure call or argument";
        case 6:
            return "Overflow";
        case 7:
            return "Out of memory";
        case 9:
            return "Subscript out of range";
        case 10:
            return "This array is fixed or temporarily locked";
        case 11:
            return "Division by zero";
        case 13:
            return "Type mismatch";
        case 28:
            return "Out of stack space";
        case 91:
            return "Object variable not set";
        case 94:
            return "Invalid use of Null";
        case 424:
            return "Object required";
        case 429:
            return "ActiveX component can't create object";
        case 438:
            return "Object doesn't support this property or method";
        case 440:
            return "Automation error";
        case 506:
            return "Class not defined";
        case 451:
            return "Object not a collection";
        case 449:
            return "Argument not optional";
        case 450:
            return "Wrong number of arguments or invalid property assignment";
        case 500:
            return "Variable is undefined";
        case 501:
            return "Illegal assignment";
        case 1041:
            return "Name redefined";
        case 32811:
            return "Element not found";
        case 457:
            return "This key is already associated with an element of this collection";
        case 53:
            return "File not found";
        case 76:
            return "Path not found";
        case 54:
            return "Bad file mode";
        case 57:
            return "Device I/O error";
        case 58:
            return "File already exists";
        case 62:
            return "Input past end of file";
        case 68:
            return "Device unavailable";
        case 70:
            return "Permission denied";
        case 71:
            return "Disk not ready";
        case 92:
            return "For loop not initialized";
        case 5017:
            return "Syntax error in regular expression";
        default:
            return "Unknown runtime error";
    }
}

}  // namespace

RuntimeError HostError(int number, const std::string& detail) {
    RuntimeError error;
    error.number = number;
    error.detail = detail;
    // The language's numbers are 16 bits; others (vbObjectError + n) are the script's own and
    // have neither a text nor a source unless the script gives them.
    if (number > 0 && number <= 0xFFFF) {
        error.description = HostText(number);
        error.source = kRuntimeErrorSource;
    }
    return error;
}

RuntimeError CompilationError(const SyntaxError& syntax, const std::string& detail) {
    RuntimeError error;
    error.number = syntax.number;
    error.description = syntax.what();
    error.source = kCompilationErrorSource;
    error.detail = detail;
    return error;
}

namespace {

std::string ReportLine(const std::string& scriptPath, Position position, const std::string& source,
                       const std::string& description) {
    return scriptPath + "(" + std::to_string(position.line) + ", " +
           std::to_string(position.column) + ") " + (source.empty() ? "(null)" : source) + ": " +
           description;
}

}  // namespace

std::string ErrorReport(const std::string& scriptPath, const RuntimeError& error) {
    std::string description = error.description;
    if (description.empty()) {
        description = com::HresultMessage(static_cast<HRESULT>(error.number));
    }
    if (description.empty()) {
        char number[16];
        std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(error.number));
        description = number;
    }
    if (!error.detail.empty()) {
        description += ": '" + error.detail + "'";
    }
    std::string report = ReportLine(scriptPath, error.position, error.source, description) + "\n";
    if (error.hresult != S_OK) {
        report += "    HRESULT " + com::DescribeHresult(error.hresult);
        if (!error.explanation.empty()) {
            report += " (" + error.explanation + ")";
        }
        report += "\n";
    }
    return report;
}

std::string ErrorReport(const std::string& scriptPath, const SyntaxError& error) {
    return ReportLine(scriptPath, error.position, kCompilationErrorSource, error.what()) + "\n";
}

RuntimeError ObjectError(HRESULT hr, const std::string& detail) {
    int known = 0;
    switch (hr) {
        case DISP_E_UNKNOWNNAME:
        case DISP_E_MEMBERNOTFOUND:
            known = 438;
            break;
        case DISP_E_BADPARAMCOUNT:
            known = 450;
            break;
        case DISP_E_TYPEMISMATCH:
            known = 13;
            break;
        case DISP_E_PARAMNOTOPTIONAL:
            known = 449;
            break;
        case DISP_E_OVERFLOW:
            known = 6;
            break;
        case DISP_E_BADINDEX:
            known = 9;
            break;
        case E_OUTOFMEMORY:
            known = 7;
            break;
        default:
            break;
    }
    // An error that an object raised with the language's own number (FACILITY_CONTROL).
    if ((static_cast<unsigned>(hr) & 0xFFFF0000u) == 0x800A0000u) {
        known = static_cast<int>(static_cast<unsigned>(hr) & 0xFFFFu);
    }
    RuntimeError error = known != 0 ? HostError(known, detail) : RuntimeError{};
    if (known == 0) {
        error.number = hr;
        error.description = com::HresultMessage(hr);
        error.detail = detail;
    }
    error.hresult = hr;
    return error;
}

}  // namespace tavrel::script
