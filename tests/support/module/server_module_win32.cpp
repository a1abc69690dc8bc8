// Where the build put Tavrel.DLL: beside the test program, as an application ships it.
#include <string>

#include "server_module.h"

namespace tavrel::testing {

std::string BuiltModulePath() {
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string path(program, length);
    return path.substr(0, path.find_last_of("\\/") + 1) + "Tavrel.DLL";
}

}  // namespace tavrel::testing
