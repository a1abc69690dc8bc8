// The narrow text of a BSTR argument: the system's ANSI code page on Windows, UTF-8 elsewhere.
// A null BSTR gives the empty text; the text ends at its first NUL character. Characters the
// narrow encoding cannot represent become its default character.
#pragma once

#include <string>

#include "com_platform.h"

namespace tavrel {

std::string NarrowFromBstr(BSTR text);

}  // namespace tavrel
