// Writes what the Linux build takes from the interface description: the interface header (as
// widl writes it for Windows, same names), the GUID definitions and the type library table.
#pragma once

#include <string>

#include "idl_model.h"

namespace tavrel::idl {

struct GeneratedFiles {
    std::string header;             // <stem>.h
    std::string guids;              // <stem>_guids.cpp
    std::string typeLibrary;        // <stem>_typelib.cpp
    std::string typeLibraryHeader;  // <stem>_typelib.h
};

GeneratedFiles Emit(const Description& description, const std::string& stem,
                    const std::string& sourceName);

}  // namespace tavrel::idl
