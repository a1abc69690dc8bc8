// tavrel-regsvr [-u] [-s] MODULE: registers (or with -u unregisters) an in-process server module
// by calling its DllRegisterServer (DllUnregisterServer), as the platform's regsvr32 does.
// Registration goes to the user's registry file. Exit code 0 on success, 1 on failure.
#include <cstdio>
#include <string>

#include "com_platform.h"
#include "hresult_text.h"
#include "library_loader.h"

int main(int argc, char** argv) {
    bool unregister = false;
    bool silent = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-u" || argument == "/u") {
            unregister = true;
        } else if (argument == "-s" || argument == "/s") {
            silent = true;
        } else if (path.empty() && !argument.empty() && argument[0] != '-') {
            path = argument;
        } else {
            std::fprintf(stderr, "usage: tavrel-regsvr [-u] [-s] MODULE\n");
            return 2;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: tavrel-regsvr [-u] [-s] MODULE\n");
        return 2;
    }
    if (path.find('/') == std::string::npos) {
        path = "./" + path;  // a file here, not one found on the library path
    }
    std::string reason;
    auto module = tavrel::LibraryLoaderSeam().Current()->Load(path, reason);
    if (!module) {
        std::fprintf(stderr, "tavrel-regsvr: cannot load %s: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    using Function = HRESULT (*)();
    const auto function = reinterpret_cast<Function>(module->Find(entry));
    if (function == nullptr) {
        std::fprintf(stderr, "tavrel-regsvr: %s has no %s\n", path.c_str(), entry);
        return 1;
    }
    const HRESULT hr = function();
    module.reset();
    if (FAILED(hr)) {
        std::fprintf(stderr, "tavrel-regsvr: %s in %s failed: %s\n", entry, path.c_str(),
                     tavrel::com::DescribeHresult(hr).c_str());
        return 1;
    }
    if (!silent) {
        std::printf("%s in %s succeeded.\n", entry, path.c_str());
    }
    return 0;
}
