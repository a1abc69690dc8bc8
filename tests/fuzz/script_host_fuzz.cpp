// Fuzz target: the script host parses any text or refuses it with a syntax error, and runs
// what it parsed to the end, to an error or to its step limit, with CreateObject("Tavrel.Record")
// giving a Record object over scripted devices. WScript.Sleep does not sleep, texts are at most
// a million characters. Every object is released when the run ends.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_check.h"
#include "fuzz_component.h"
#include "script_interpreter.h"
#include "script_syntax.h"
#include "script_syntax_error.h"
#include "script_value.h"

namespace {

constexpr std::size_t kStepLimit = 2000;
// Texts a script builds stay far below the fuzzer's memory limit.
constexpr std::size_t kMaxTextLength = std::size_t{1} << 20;

HRESULT CreateObject(const std::string& progId, IDispatch** object, std::string& explanation) {
    *object = nullptr;
    std::string lower = progId;
    for (char& c : lower) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (lower != "tavrel.record" && lower != "tavrel.record.1") {
        explanation = "no such class here";
        return CO_E_CLASSSTRING;
    }
    *object = tavrel::testing::CreateFuzzRecord();
    return *object != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool limited = (tavrel::script::Value::SetMaxTextLength(kMaxTextLength),
                                 tavrel::script::Value::SetMaxArrayElements(kMaxTextLength), true);
    (void)limited;
    const std::string source(reinterpret_cast<const char*>(data), size);
    tavrel::script::Block script;
    try {
        script = tavrel::script::Parse(source);
    } catch (const tavrel::script::SyntaxError& error) {
        FUZZ_CHECK(error.position.line > 0);
        return 0;
    }
    tavrel::testing::FuzzDevices().calls.clear();
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in("a line\n");
    {
        // No files and no programs: a fuzzed script must not reach the machine.
        tavrel::script::Interpreter interpreter(
            {"fuzz.vbs", {"one", "2", "/named:3"}, &out, &err, CreateObject, &in, false});
        interpreter.LimitSteps(kStepLimit);
        interpreter.SetSleep([](long long) {});
        interpreter.Run(script);
    }
    FUZZ_CHECK(tavrel::testing::FuzzModuleLocks() == 0);
    return 0;
}
