// TextStream: what FileSystemObject's files open as and WScript's StdIn, StdOut and StdErr are.
// Text is UTF-8 on disk and on the terminal.
#pragma once

#include <iosfwd>
#include <memory>

#include "script_native_object.h"

namespace tavrel::script {

// A stream reading `in` or writing `out` (one of them null); an owned file stream is closed with
// the object or by Close.
NativeObject* NewTextStream(std::istream* in, std::ostream* out);
NativeObject* NewTextStream(std::unique_ptr<std::istream> in);
NativeObject* NewTextStream(std::unique_ptr<std::ostream> out);

}  // namespace tavrel::script
