// Type libraries by the paths of their modules' files as the file system has them: bytes, which
// need not be UTF-8 text (a folder named in Latin-1, say). LoadTypeLib and RegisterTypeLib take
// UTF-16 text, through which such a path does not come back.
#pragma once

#include <string>

#include "com_platform.h"

namespace tavrel::com {

// The type library of the attached module whose file is `path` (LoadTypeLib's results).
HRESULT LoadTypeLibFromPath(const std::string& path, ITypeLib** library);

// Registers the library as RegisterTypeLib does, recording `path` and `helpDir` as they are.
HRESULT RegisterTypeLibAtPath(ITypeLib* library, const std::string& path,
                              const std::string& helpDir);

}  // namespace tavrel::com
