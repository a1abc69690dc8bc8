// The WScript object and its Arguments, Named and Unnamed collections.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "script_builtins.h"
#include "script_native_object.h"

namespace tavrel::script {

struct WScriptSetting {
    std::string scriptPath;
    const std::vector<std::string>* arguments;
    std::istream* in;
    std::ostream* out;
    std::ostream* err;
    const ObjectFactory* createObject;
    const std::function<void(long long milliseconds)>* sleep;
};

NativeObject* NewWScript(WScriptSetting setting);

// WScript.Echo's line for these values: each as text, blank between them; Empty is "".
std::string EchoLine(const std::vector<Value>& values);

}  // namespace tavrel::script
