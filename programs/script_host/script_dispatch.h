// What the host asks of any object through IDispatch besides its named members.
#pragma once

#include <string>

#include "script_value.h"

namespace tavrel::script {

// The value of an object's default property (DISPID_VALUE), which must not be an object itself.
// Throws RuntimeError: 91 for Nothing, 438 for values that are no object or have none.
Value DefaultValue(const Value& object, const std::string& detail);

// The name of the object's type from its type information, or "Object" without one.
std::string TypeNameOf(IDispatch* object);

}  // namespace tavrel::script
