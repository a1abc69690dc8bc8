/*
 * Looks an HRESULT up in one constant table and returns its name, its message, or a line that
 * combines the number with both. The public functions share the same linear search and differ only
 * in what they take from the entry found. A value outside the table is not an error: the name and
 * message are then empty, and the description is the number alone.
 */
#include "hresult_text.h"

#include <cstdio>

namespace tavrel::com {
namespace {

// Neither pointer may be null: the functions below build strings from them, and DescribeHresult
// reads the first character of the message. A value without a message uses an empty string
// instead.
struct Known {
    HRESULT value;
    const char* name;
    const char* message;
};

// The search returns the first entry whose value matches, so a second entry with the same value
// would never be reached. A new code needs only a new row here.
const Known kKnown[] = {
    {S_OK, "S_OK", "The operation completed successfully."},
    {S_FALSE, "S_FALSE", ""},
    {E_NOTIMPL, "E_NOTIMPL", "Not implemented."},
    {E_NOINTERFACE, "E_NOINTERFACE", "No such interface supported."},
    {E_POINTER, "E_POINTER", "Invalid pointer."},
    {E_ABORT, "E_ABORT", "Operation aborted."},
    {E_FAIL, "E_FAIL", "Unspecified error."},
    {E_UNEXPECTED, "E_UNEXPECTED", "Catastrophic failure."},
    {E_ACCESSDENIED, "E_ACCESSDENIED", "Access is denied."},
    {E_HANDLE, "E_HANDLE", "The handle is invalid."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY",
     "Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, "E_INVALIDARG", "The parameter is incorrect."},
    {HRESULT_MOD_NOT_FOUND, "ERROR_MOD_NOT_FOUND", "The specified module could not be found."},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION",
     "Class does not support aggregation (or class object is remote)."},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE",
     "ClassFactory cannot supply requested class."},
    {REGDB_E_READREGDB, "REGDB_E_READREGDB", "Could not read key from registry."},
    {REGDB_E_WRITEREGDB, "REGDB_E_WRITEREGDB", "Could not write key to registry."},
    {REGDB_E_KEYMISSING, "REGDB_E_KEYMISSING", "Could not find the key in the registry."},
    {REGDB_E_INVALIDVALUE, "REGDB_E_INVALIDVALUE", "Invalid value for registry."},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG", "Class not registered."},
    {REGDB_E_IIDNOTREG, "REGDB_E_IIDNOTREG", "Interface not registered."},
    {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND", "DLL for class not found."},
    {CO_E_ERRORINDLL, "CO_E_ERRORINDLL", "Error in the DLL."},
    {CO_E_CLASSSTRING, "CO_E_CLASSSTRING", "Invalid class string."},
    {CO_E_NOTINITIALIZED, "CO_E_NOTINITIALIZED", "CoInitialize has not been called."},
    {SELFREG_E_CLASS, "SELFREG_E_CLASS", "Failed to register/unregister class."},
    {SELFREG_E_TYPELIB, "SELFREG_E_TYPELIB", "Failed to register/unregister type library."},
    {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE", "Unknown interface."},
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND", "Member not found."},
    {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND", "Parameter not found."},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH", "Type mismatch."},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME", "Unknown name."},
    {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS", "No named arguments."},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE", "Bad variable type."},
    {DISP_E_EXCEPTION, "DISP_E_EXCEPTION", "Exception occurred."},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW", "Out of present range."},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX", "Invalid index."},
    {DISP_E_UNKNOWNLCID, "DISP_E_UNKNOWNLCID", "Unknown language."},
    {DISP_E_ARRAYISLOCKED, "DISP_E_ARRAYISLOCKED", "Memory is locked."},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT", "Invalid number of parameters."},
    {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL", "Parameter not optional."},
    {TYPE_E_ELEMENTNOTFOUND, "TYPE_E_ELEMENTNOTFOUND", "Element not found."},
    {TYPE_E_LIBNOTREGISTERED, "TYPE_E_LIBNOTREGISTERED", "Library not registered."},
    {TYPE_E_REGISTRYACCESS, "TYPE_E_REGISTRYACCESS", "Error accessing the OLE registry."},
    {TYPE_E_INVALIDSTATE, "TYPE_E_INVALIDSTATE", "Invalid state."},
    {TYPE_E_CANTLOADLIBRARY, "TYPE_E_CANTLOADLIBRARY", "Error loading type library/DLL."},
    {TYPE_E_IOERROR, "TYPE_E_IOERROR", "I/O Error."},
};

// The result points into the constant table, so it stays valid and must not be freed; null means
// that the value is not listed.
const Known* Find(HRESULT hr) {
    for (const Known& known : kKnown) {
        if (known.value == hr) {
            return &known;
        }
    }
    return nullptr;
}

}  // namespace

std::string HresultName(HRESULT hr) {
    const Known* known = Find(hr);
    return known != nullptr ? known->name : "";
}

// An empty result does not prove that the value is unknown: S_FALSE is listed with an empty
// message.
std::string HresultMessage(HRESULT hr) {
    const Known* known = Find(hr);
    return known != nullptr ? known->message : "";
}

std::string DescribeHresult(HRESULT hr) {
    char number[16];
    // HRESULT is signed and failures are negative, while %X takes an unsigned argument. The cast
    // keeps the bit pattern, so -2147352570 prints as 0x80020006. The ten characters and their
    // null fit in the buffer.
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(hr));
    std::string text = number;
    const Known* known = Find(hr);
    if (known != nullptr) {
        text += std::string(" ") + known->name;
        // Without a message the colon is left out too, so S_FALSE reads "0x00000001 S_FALSE".
        if (known->message[0] != '\0') {
            text += std::string(": ") + known->message;
        }
    }
    return text;
}

}  // namespace tavrel::com
