// The built-in functions (CreateObject, the conversions, Len, TypeName, Timer, ...): one table of
// their names, argument counts and implementations.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "script_tree.h"
#include "script_value.h"

namespace tavrel::script {

// Creates an object by ProgID for CreateObject: S_OK with an IDispatch reference, or an error
// HRESULT and an explanation.
using ObjectFactory =
    std::function<HRESULT(const std::string& progId, IDispatch** object, std::string& explanation)>;

// A call of a built-in function, its argument count already checked.
struct FunctionCall {
    const NameExpression& syntax;     // the name as written, for errors
    const ArgumentList& expressions;  // the arguments as written
    Value argument;                   // the first argument, evaluated (Empty when there is none)
    const ObjectFactory& createObject;
    const std::vector<Value>& values;  // every argument, evaluated; Missing where left out
    bool userDialogs = false;          // MsgBox and InputBox may ask the user
};

struct BuiltinFunction {
    const char* name;  // in lower case
    std::size_t minimum;
    std::size_t maximum;  // more, or fewer than `minimum`, is error 450
    Value (*call)(const FunctionCall& call);
};

// The built-in function of that name in any case, or null.
const BuiltinFunction* FindBuiltinFunction(std::string_view name);

}  // namespace tavrel::script
