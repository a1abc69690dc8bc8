// The objects CreateObject makes without a registry: the ones Windows Script Host's own
// libraries provide.
#pragma once

#include <string>

#include "script_native_object.h"

namespace tavrel::script {

NativeObject* NewDictionary();  // script_dictionary.cpp
NativeObject* NewFileSystem();  // script_file_system.cpp
NativeObject* NewShell();       // script_shell.cpp
NativeObject* NewRegExp();      // script_regexp.cpp

// The host's object for a ProgID (in any case), with its first reference; null for others.
NativeObject* CreateHostObject(const std::string& progId);
// The objects that reach files and programs: Scripting.FileSystemObject and WScript.Shell.
bool IsSystemObject(const std::string& progId);

}  // namespace tavrel::script
