#include "idl_emitter.h"

#include <algorithm>
#include <sstream>

namespace tavrel::idl {
namespace {

// Slots of IUnknown (3) and IDispatch (4) before an interface's own methods.
constexpr int kInheritedSlots = 7;

const char* const kDispatchSlotsC =
    R"(    HRESULT(STDMETHODCALLTYPE* QueryInterface)(@* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(@* This);
    ULONG(STDMETHODCALLTYPE* Release)(@* This);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoCount)(@* This, UINT* pctinfo);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)(@* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)(@* This, REFIID riid, LPOLESTR* rgszNames,
                                              UINT cNames, LCID lcid, DISPID* rgDispId);
    HRESULT(STDMETHODCALLTYPE* Invoke)(@* This, DISPID dispIdMember, REFIID riid, LCID lcid,
                                       WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                       EXCEPINFO* pExcepInfo, UINT* puArgErr);
)";

std::string Replace(std::string text, const std::string& mark, const std::string& with) {
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + with.size())) {
        text.replace(at, mark.size(), with);
    }
    return text;
}

std::string GuidInitializer(const std::string& uuid) {
    // uuid: 8-4-4-4-12 upper-case hexadecimal digits.
    std::string digits;
    std::copy_if(uuid.begin(), uuid.end(), std::back_inserter(digits),
                 [](char c) { return c != '-'; });
    std::ostringstream out;
    out << "{0x" << digits.substr(0, 8) << ", 0x" << digits.substr(8, 4) << ", 0x"
        << digits.substr(12, 4) << ", {";
    for (int i = 0; i < 8; ++i) {
        out << (i == 0 ? "" : ", ") << "0x"
            << digits.substr(16 + 2 * static_cast<std::size_t>(i), 2);
    }
    out << "}}";
    return out.str();
}

std::string Wide(const std::string& text) {
    std::string out = "u\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

std::string ParameterList(const Method& method, bool withThis, const std::string& self) {
    std::string list = withThis ? self + "* This" : "";
    for (const Parameter& p : method.parameters) {
        if (!list.empty()) {
            list += ", ";
        }
        list += p.type + " " + p.name;
    }
    return list;
}

const Interface& FindInterface(const Description& d, const std::string& name) {
    return *std::find_if(d.interfaces.begin(), d.interfaces.end(),
                         [&](const Interface& i) { return i.name == name; });
}

std::string EmitHeader(const Description& d, const std::string& sourceName) {
    std::ostringstream out;
    out << "// Generated from " << sourceName << " by tavrel-idlgen. Do not edit.\n"
        << "#pragma once\n\n#include \"com_platform.h\"\n\n";
    for (const Interface& i : d.interfaces) {
        out << "typedef struct " << i.name << " " << i.name << ";\n";
    }
    out << "\nTAVREL_EXTERN_C_BEGIN\n";
    for (const Interface& i : d.interfaces) {
        out << "extern const IID IID_" << i.name << ";\n";
    }
    out << "extern const IID LIBID_" << d.library.name << ";\n";
    for (const Coclass& c : d.library.coclasses) {
        out << "extern const CLSID CLSID_" << c.name << ";\n";
    }
    out << "TAVREL_EXTERN_C_END\n\n#if defined(__cplusplus) && !defined(CINTERFACE)\n\n"
        << "#pragma GCC diagnostic push\n#pragma GCC diagnostic ignored \"-Wnon-virtual-dtor\"\n\n";
    for (const Interface& i : d.interfaces) {
        out << "struct " << i.name << " : public " << i.base << " {\n";
        for (const Method& m : i.methods) {
            out << "    virtual HRESULT STDMETHODCALLTYPE " << m.name << "("
                << ParameterList(m, false, i.name) << ") = 0;\n";
        }
        out << "};\n\n";
    }
    out << "#pragma GCC diagnostic pop\n\n";
    for (const Coclass& c : d.library.coclasses) {
        out << "class " << c.name << ";\n";
    }
    out << "\n#else\n\n";
    for (const Interface& i : d.interfaces) {
        out << "typedef struct " << i.name << "Vtbl {\n" << Replace(kDispatchSlotsC, "@", i.name);
        for (const Method& m : i.methods) {
            out << "    HRESULT(STDMETHODCALLTYPE* " << m.name << ")("
                << ParameterList(m, true, i.name) << ");\n";
        }
        out << "} " << i.name << "Vtbl;\nstruct " << i.name << " {\n    const " << i.name
            << "Vtbl* lpVtbl;\n};\n\n";
    }
    out << "#endif\n";
    return out.str();
}

std::string EmitGuids(const Description& d, const std::string& stem,
                      const std::string& sourceName) {
    std::ostringstream out;
    out << "// Generated from " << sourceName << " by tavrel-idlgen. Do not edit.\n"
        << "#include \"" << stem << ".h\"\n\n";
    for (const Interface& i : d.interfaces) {
        out << "extern \"C\" const IID IID_" << i.name << " = " << GuidInitializer(i.uuid) << ";\n";
    }
    out << "extern \"C\" const IID LIBID_" << d.library.name << " = "
        << GuidInitializer(d.library.uuid) << ";\n";
    for (const Coclass& c : d.library.coclasses) {
        out << "extern \"C\" const CLSID CLSID_" << c.name << " = " << GuidInitializer(c.uuid)
            << ";\n";
    }
    return out.str();
}

std::string EmitTypeLibraryHeader(const Description& d, const std::string& sourceName) {
    std::ostringstream out;
    out << "// Generated from " << sourceName << " by tavrel-idlgen. Do not edit.\n"
        << "#pragma once\n\n#include \"type_library.h\"\n\nnamespace tavrel::generated {\n\n"
        << "// The type library " << d.library.name << ", as the module carries it.\n"
        << "const tavrel::com::TypeLibraryDescription& TypeLibrary_" << d.library.name << "();\n\n"
        << "}  // namespace tavrel::generated\n";
    return out.str();
}

std::string EmitTypeLibrary(const Description& d, const std::string& stem,
                            const std::string& sourceName) {
    std::ostringstream out;
    out << "// Generated from " << sourceName << " by tavrel-idlgen. Do not edit.\n"
        << "#include \"" << stem << "_typelib.h\"\n\n#include \"" << stem << ".h\"\n\n"
        << "namespace tavrel::generated {\nnamespace {\n\nusing namespace tavrel::com;\n\n";
    const auto& names = d.library.interfaceNames;
    for (const std::string& name : names) {
        const Interface& i = FindInterface(d, name);
        for (const Method& m : i.methods) {
            const std::string prefix = i.name + "_" + m.name;
            out << "HRESULT Invoke_" << prefix
                << "(void* instance, [[maybe_unused]] BSTR* arguments) {\n"
                << "    return static_cast<" << i.name << "*>(instance)->" << m.name << "(";
            for (std::size_t p = 0; p < m.parameters.size(); ++p) {
                out << (p == 0 ? "" : ", ") << "arguments[" << p << "]";
            }
            out << ");\n}\n\n";
            if (!m.parameters.empty()) {
                out << "const ParameterDescription kParameters_" << prefix << "[] = {\n";
                for (const Parameter& p : m.parameters) {
                    out << "    {" << Wide(p.name) << ", VT_" << p.type << ", PARAMFLAG_FIN},\n";
                }
                out << "};\n\n";
            }
        }
        out << "const FunctionDescription kFunctions_" << i.name << "[] = {\n";
        int slot = kInheritedSlots;
        for (const Method& m : i.methods) {
            const std::string prefix = i.name + "_" + m.name;
            out << "    {" << Wide(m.name) << ", " << m.id << ", " << Wide(m.helpString) << ", "
                << slot++ << ", " << (m.parameters.empty() ? "nullptr" : "kParameters_" + prefix)
                << ", " << m.parameters.size() << ", &Invoke_" << prefix << "},\n";
        }
        out << "};\n\n";
    }
    for (const Coclass& c : d.library.coclasses) {
        out << "const ImplementedType kImplemented_" << c.name << "[] = {\n";
        for (const CoclassInterface& member : c.interfaces) {
            const auto index = std::find(names.begin(), names.end(), member.name) - names.begin();
            out << "    {" << index << ", " << (member.isDefault ? "IMPLTYPEFLAG_FDEFAULT" : "0")
                << "},\n";
        }
        out << "};\n\n";
    }
    out << "const TypeDescription kTypes[] = {\n";
    for (const std::string& name : names) {
        const Interface& i = FindInterface(d, name);
        out << "    {TKIND_INTERFACE, &IID_" << i.name << ", " << Wide(i.name) << ", "
            << Wide(i.helpString)
            << ", TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE, "
            << kInheritedSlots + static_cast<int>(i.methods.size()) << ", kFunctions_" << i.name
            << ", " << i.methods.size() << ", nullptr, 0},\n";
    }
    for (const Coclass& c : d.library.coclasses) {
        out << "    {TKIND_COCLASS, &CLSID_" << c.name << ", " << Wide(c.name) << ", "
            << Wide(c.helpString) << ", TYPEFLAG_FCANCREATE, 0, nullptr, 0, kImplemented_" << c.name
            << ", " << c.interfaces.size() << "},\n";
    }
    out << "};\n\n}  // namespace\n\n"
        << "const TypeLibraryDescription& TypeLibrary_" << d.library.name << "() {\n"
        << "    static const TypeLibraryDescription library = {&LIBID_" << d.library.name << ", "
        << Wide(d.library.name) << ", " << Wide(d.library.helpString) << ", "
        << d.library.majorVersion << ", " << d.library.minorVersion << ", 0, kTypes, "
        << names.size() + d.library.coclasses.size() << "};\n    return library;\n}\n\n"
        << "}  // namespace tavrel::generated\n";
    return out.str();
}

}  // namespace

GeneratedFiles Emit(const Description& description, const std::string& stem,
                    const std::string& sourceName) {
    return {EmitHeader(description, sourceName), EmitGuids(description, stem, sourceName),
            EmitTypeLibrary(description, stem, sourceName),
            EmitTypeLibraryHeader(description, sourceName)};
}

}  // namespace tavrel::idl
