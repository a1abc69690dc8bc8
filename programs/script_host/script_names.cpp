#include "script_names.h"

#include <cctype>

namespace tavrel::script {

std::string Lower(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

}  // namespace tavrel::script
