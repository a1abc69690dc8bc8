#include "script_host_objects_factory.h"

#include "script_names.h"

namespace tavrel::script {

bool IsSystemObject(const std::string& progId) {
    const std::string lower = Lower(progId);
    return lower == "scripting.filesystemobject" || lower == "wscript.shell";
}

NativeObject* CreateHostObject(const std::string& progId, bool userDialogs) {
    const std::string lower = Lower(progId);
    if (lower == "scripting.dictionary") {
        return NewDictionary();
    }
    if (lower == "scripting.filesystemobject") {
        return NewFileSystem();
    }
    if (lower == "wscript.shell") {
        return NewShell(userDialogs);
    }
    if (lower == "vbscript.regexp") {
        return NewRegExp();
    }
    if (lower == "wscript.network") {
        return NewNetwork();
    }
    return nullptr;
}

void ThrowGetObjectUnavailable(const std::string& path, const char* caller) {
    RuntimeError error = HostError(429, std::string(caller) + "(\"" + path + "\")");
    if (Lower(path).starts_with("winmgmts:")) {
        error.description =
            "ActiveX component can't create object: WMI (winmgmts:) is not available on Linux";
    } else {
        error.description =
            "ActiveX component can't create object: Linux has no running "
            "objects, monikers or Windows files to bind to";
    }
    throw error;
}

}  // namespace tavrel::script
