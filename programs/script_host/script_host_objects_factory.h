// The objects CreateObject makes without a registry: the ones Windows Script Host's own
// libraries provide.
#pragma once

#include <string>

#include "script_native_object.h"

namespace tavrel::script {

NativeObject* NewDictionary();             // script_dictionary.cpp
NativeObject* NewFileSystem();             // script_file_system.cpp
NativeObject* NewShell(bool userDialogs);  // script_shell.cpp; Popup asks the user
NativeObject* NewRegExp();                 // script_regexp.cpp
NativeObject* NewNetwork();                // script_network.cpp

// The host's object for a ProgID (in any case), with its first reference; null for others.
// `userDialogs`: WScript.Shell's Popup may ask the user (else it answers as Enter would).
NativeObject* CreateHostObject(const std::string& progId, bool userDialogs = false);
// The objects that reach files and programs: Scripting.FileSystemObject and WScript.Shell.
bool IsSystemObject(const std::string& progId);

// GetObject(path, class): what Linux has no counterpart for, as error 429 whose description says
// what is missing (WMI for a "winmgmts:" moniker).
[[noreturn]] void ThrowGetObjectUnavailable(const std::string& path, const char* caller);

}  // namespace tavrel::script
