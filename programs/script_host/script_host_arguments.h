// What the host's own objects do with their arguments and results, the same in each object.
#pragma once

#include <cstddef>
#include <vector>

#include "script_conversions.h"
#include "script_errors.h"
#include "script_value.h"

namespace tavrel::script {

// The text of argument `index` of `member`: error 449 when it is missing, 13 when it has none.
// Text is std::string or std::u16string, as the member works on.
template <class Text>
Text TextOfArgument(const std::vector<Value>& arguments, std::size_t index, const char* member) {
    if (index >= arguments.size() || arguments[index].IsMissing()) {
        throw HostError(449, member);
    }
    Text text;
    if (!TextOf(arguments[index], true, text)) {
        throw HostError(13, member);
    }
    return text;
}

// A one-dimensional array from 0 of these elements, as the members that return a list give it.
Value OneDimensional(std::vector<Value> elements);

}  // namespace tavrel::script
