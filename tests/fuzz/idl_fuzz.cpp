// Fuzz target: the IDL reader. Any text is read or refused with a ParseError; what it reads the
// generator can emit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "idl_emitter.h"
#include "idl_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const tavrel::idl::Description description = tavrel::idl::Parse(text, "fuzz.idl");
        tavrel::idl::Emit(description, "fuzz", "fuzz.idl");
    } catch (const tavrel::idl::ParseError&) {
        // refused with its place: what the generator must do with text it does not understand
    }
    return 0;
}
