// Fuzz target: the registry file's reader. Text it accepts is written back, and what is written
// reads again as the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tavrel::com::RegistryTree tree;
    if (!tree.Parse(text).empty()) {
        FUZZ_CHECK(tree.Serialize() == tavrel::com::RegistryTree().Serialize());  // left empty
        return 0;
    }
    const std::string written = tree.Serialize();
    tavrel::com::RegistryTree again;
    const std::string problem = again.Parse(written);
    if (!problem.empty()) {
        std::fprintf(stderr, "the written file does not read back: %s\n", problem.c_str());
        std::abort();
    }
    FUZZ_CHECK(again.Serialize() == written);
    return 0;
}
