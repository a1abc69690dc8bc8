/*
 * Hands the tests the module path compiled in as TAVREL_MODULE_PATH.
 */
#include "server_module.h"

namespace tavrel::testing {

std::string BuiltModulePath() {
    return TAVREL_MODULE_PATH;
}

}  // namespace tavrel::testing
