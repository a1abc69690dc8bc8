// A type library described by a constant table (generated from the interface description at
// build time), and the ITypeLib / ITypeInfo objects that serve it.
#pragma once

#include <cstddef>

#include "com_platform.h"
#include "type_library_limits.h"

namespace tavrel::com {

struct ParameterDescription {
    const OLECHAR* name;
    VARTYPE type;
    USHORT flags;  // PARAMFLAG_*
};

// Calls the method on an instance of its interface with the arguments converted to the
// declared types (each a BSTR here), in declaration order.
using MethodInvoker = HRESULT (*)(void* instance, BSTR* arguments);

struct FunctionDescription {
    const OLECHAR* name;
    MEMBERID memid;
    const OLECHAR* helpString;
    SHORT vtableIndex;  // slot in the interface's vtable
    const ParameterDescription* parameters;
    SHORT parameterCount;
    MethodInvoker invoke;
};

struct ImplementedType {
    std::size_t typeIndex;  // index of the interface in the library
    INT flags;              // IMPLTYPEFLAG_*
};

struct TypeDescription {
    TYPEKIND kind;  // TKIND_INTERFACE or TKIND_COCLASS
    const GUID* guid;
    const OLECHAR* name;
    const OLECHAR* helpString;
    WORD typeFlags;
    WORD vtableSlots;  // interfaces: every slot including the inherited ones
    const FunctionDescription* functions;
    std::size_t functionCount;
    const ImplementedType* implemented;
    std::size_t implementedCount;
};

struct TypeLibraryDescription {
    const GUID* libid;
    const OLECHAR* name;
    const OLECHAR* helpString;
    WORD majorVersion;
    WORD minorVersion;
    LCID lcid;
    const TypeDescription* types;
    std::size_t typeCount;
};

// A new type library object for the table, with one reference; E_OUTOFMEMORY when it cannot be
// made.
HRESULT CreateTypeLibrary(const TypeLibraryDescription& description, ITypeLib** library);

}  // namespace tavrel::com
