// The interpreter's arrays: bounds from Dim and ReDim, and the elements that a(i, j) names.
#include "script_conversions.h"
#include "script_dispatch.h"
#include "script_interpreter.h"

namespace tavrel::script {
namespace {}  // namespace

std::vector<ScriptArray::Bounds> Interpreter::BoundsOf(const ArgumentList& bounds) {
    std::vector<ScriptArray::Bounds> result;
    std::size_t count = 1;
    for (const ExpressionPtr& bound : bounds) {
        long long upper = 0;
        if (!ToWholeNumber(Evaluate(*bound), upper)) {
            throw HostError(13, Describe(*bound));
        }
        if (upper < -1) {
            throw HostError(9, Describe(*bound));
        }
        count *= static_cast<std::size_t>(upper + 1);
        if (count > Value::MaxArrayElements()) {
            throw HostError(7);
        }
        result.push_back({0, static_cast<long>(upper)});
    }
    return result;
}

std::vector<long> Interpreter::IndicesOf(const ArgumentList& indices, const std::string& name) {
    std::vector<long> result;
    result.reserve(indices.size());
    for (const ExpressionPtr& index : indices) {
        Value value = Evaluate(*index);
        if (value.IsObject()) {
            value = DefaultValue(value, Describe(*index));
        }
        long long whole = 0;
        if (value.IsMissing() || !ToWholeNumber(value, whole)) {
            throw HostError(13, name);
        }
        result.push_back(static_cast<long>(whole));
    }
    return result;
}

Value& Interpreter::ElementOf(Value& array, const NameExpression& name) {
    const std::vector<long> indices = IndicesOf(name.arguments, name.name);
    Value* element = array.MutableArray().Element(indices);
    if (element == nullptr) {
        throw HostError(9, name.name);
    }
    return *element;
}

Value Interpreter::ArrayOfDeclared(const DeclaredVariable& declared) {
    ScriptArray array = ScriptArray::OfBounds(BoundsOf(declared.bounds));
    array.fixed = !declared.bounds.empty();
    return Value::Array(std::move(array));
}

}  // namespace tavrel::script
