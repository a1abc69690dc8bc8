#include "script_run.h"

#include <sstream>

namespace tavrel::script {

Outcome RunScript(const std::string& source, std::vector<std::string> arguments,
                  ObjectFactory factory) {
    std::ostringstream out;
    std::ostringstream err;
    Block script;
    try {
        script = Parse(source);
    } catch (const SyntaxError& error) {
        return {-1, "", std::to_string(error.position.line) + ":" + std::to_string(error.number)};
    }
    if (!factory) {
        factory = [](const std::string&, IDispatch** object, std::string& explanation) {
            *object = nullptr;
            explanation = "no objects here";
            return CO_E_CLASSSTRING;
        };
    }
    Interpreter interpreter({"test.vbs", std::move(arguments), &out, &err, std::move(factory)});
    const int code = interpreter.Run(script);
    return {code, out.str(), err.str()};
}

}  // namespace tavrel::script
