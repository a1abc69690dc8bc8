#include "script_host_arguments.h"

#include <utility>

namespace tavrel::script {

Value OneDimensional(std::vector<Value> elements) {
    ScriptArray array;
    array.ranks.push_back({0, static_cast<long>(elements.size()) - 1});
    array.elements = std::move(elements);
    return Value::Array(std::move(array));
}

}  // namespace tavrel::script
