#include "script_host_objects_factory.h"

#include "script_names.h"

namespace tavrel::script {

bool IsSystemObject(const std::string& progId) {
    const std::string lower = Lower(progId);
    return lower == "scripting.filesystemobject" || lower == "wscript.shell";
}

NativeObject* CreateHostObject(const std::string& progId) {
    const std::string lower = Lower(progId);
    if (lower == "scripting.dictionary") {
        return NewDictionary();
    }
    if (lower == "scripting.filesystemobject") {
        return NewFileSystem();
    }
    if (lower == "wscript.shell") {
        return NewShell();
    }
    if (lower == "vbscript.regexp") {
        return NewRegExp();
    }
    return nullptr;
}

}  // namespace tavrel::script
