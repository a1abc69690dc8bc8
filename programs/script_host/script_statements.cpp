// The interpreter's Const, ReDim, Erase, Select Case, For Each and With.
#include <algorithm>

#include "script_conversions.h"
#include "script_dispatch.h"
#include "script_enumeration.h"
#include "script_interpreter.h"
#include "script_names.h"
#include "script_operators.h"

namespace tavrel::script {

void Interpreter::DeclareConstants(const ConstStatement& statement) {
    for (const ConstStatement::Constant& constant : statement.constants) {
        Value value = Evaluate(*constant.value);
        if (value.IsObject() || value.IsArray()) {
            throw HostError(13, constant.name);
        }
        Variable& variable = CurrentFrame().variables[Lower(constant.name)];
        variable.value = std::move(value);
        variable.constant = true;
    }
}

void Interpreter::Redimension(const ReDimStatement& statement) {
    for (const DeclaredVariable& declared : statement.variables) {
        Variable* variable = FindVariable(declared.name);
        if (variable == nullptr) {
            variable = &AssignedVariable(declared.name);
        }
        if (variable->constant) {
            throw HostError(501, declared.name);
        }
        Value& current = variable->value;
        if (current.IsArray() && current.ArrayView().fixed) {
            throw HostError(10, declared.name);
        }
        std::vector<ScriptArray::Bounds> bounds = BoundsOf(declared.bounds);
        ScriptArray resized = ScriptArray::OfBounds(bounds);
        if (statement.preserve && current.IsArray() && !current.ArrayView().ranks.empty()) {
            const ScriptArray& old = current.ArrayView();
            // Only the last rank may change: the elements before it keep their places.
            if (old.ranks.size() != bounds.size() ||
                !std::equal(bounds.begin(), bounds.end() - 1, old.ranks.begin(),
                            [](const auto& a, const auto& b) {
                                return a.lower == b.lower && a.upper == b.upper;
                            })) {
                throw HostError(9, declared.name);
            }
            const std::size_t kept = std::min(old.elements.size(), resized.elements.size());
            std::copy(old.elements.begin(), old.elements.begin() + static_cast<long>(kept),
                      resized.elements.begin());
        }
        current = Value::Array(std::move(resized));
    }
}

void Interpreter::Erase(const EraseStatement& statement) {
    for (const std::string& name : statement.names) {
        Variable* variable = FindVariable(name);
        if (variable == nullptr || !variable->value.IsArray()) {
            throw HostError(13, name);
        }
        ScriptArray& array = variable->value.MutableArray();
        if (array.fixed) {
            std::fill(array.elements.begin(), array.elements.end(), Value());
        } else {
            array.ranks.clear();
            array.elements.clear();
        }
    }
}

Interpreter::Flow Interpreter::RunSelect(const SelectStatement& statement) {
    Value test = Evaluate(*statement.test);
    if (test.IsObject()) {
        test = DefaultValue(test, Describe(*statement.test));
    }
    for (const SelectStatement::Case& branch : statement.cases) {
        bool matches = branch.values.empty();  // Case Else
        for (const ExpressionPtr& candidate : branch.values) {
            Value value = Evaluate(*candidate);
            if (value.IsObject()) {
                value = DefaultValue(value, Describe(*candidate));
            }
            const Value equal = BinaryOperation(
                BinaryOperator::Equal, test, value, false,
                candidate->kind == Expression::Kind::Literal &&
                    candidate->As<LiteralExpression>().type != LiteralExpression::Type::String);
            if (equal.Type() == VT_BOOL && equal.Variant().boolVal != VARIANT_FALSE) {
                matches = true;
                break;
            }
        }
        if (matches) {
            return ExecuteBlock(branch.block);
        }
    }
    return Flow::Normal;
}

bool Interpreter::ForEachRound(const ForEachStatement& statement, Value element, Flow& flow) {
    AssignedVariable(statement.variable).value = std::move(element);
    flow = ExecuteBlock(statement.body);
    if (flow == Flow::ExitFor) {
        flow = Flow::Normal;
        return false;
    }
    return flow == Flow::Normal;
}

Interpreter::Flow Interpreter::RunForEach(const ForEachStatement& statement) {
    const Value group = Evaluate(*statement.group);
    Flow flow = Flow::Normal;
    if (group.IsArray()) {
        // The elements as they are when the loop starts: the body may change the array.
        const ScriptArray elements = group.ArrayView();
        for (const Value& element : elements.elements) {
            if (!ForEachRound(statement, element, flow)) {
                break;
            }
        }
        return flow;
    }
    IDispatch* object = group.Object();
    if (object == nullptr) {
        throw HostError(group.IsObject() ? 424 : 451, Describe(*statement.group));
    }
    Value enumerator = InvokeObject(object, kNewEnumId, Describe(*statement.group),
                                    DISPATCH_METHOD | DISPATCH_PROPERTYGET, {});
    if (enumerator.IsArray()) {
        // The host's own collections give their elements as they are when the loop starts.
        const ScriptArray elements = enumerator.ArrayView();
        for (const Value& element : elements.elements) {
            if (!ForEachRound(statement, element, flow)) {
                break;
            }
        }
        return flow;
    }
    IUnknown* unknown = enumerator.IsObject() ? enumerator.Variant().punkVal : nullptr;
    EnumVariant* walk = nullptr;
    if (unknown == nullptr ||
        FAILED(unknown->QueryInterface(kEnumVariantIid, reinterpret_cast<void**>(&walk)))) {
        throw HostError(451, Describe(*statement.group));
    }
    struct Release {
        EnumVariant* walk;
        ~Release() { walk->Release(); }
    } release{walk};
    while (true) {
        VARIANT element;
        VariantInit(&element);
        ULONG fetched = 0;
        if (walk->Next(1, &element, &fetched) != S_OK || fetched != 1) {
            VariantClear(&element);
            return flow;
        }
        if (!ForEachRound(statement, Value::Adopt(element), flow)) {
            return flow;
        }
    }
}

Interpreter::Flow Interpreter::RunWith(const WithStatement& statement) {
    Value object = Evaluate(*statement.object);
    if (!object.IsObject()) {
        throw HostError(424, Describe(*statement.object));
    }
    Frame& frame = CurrentFrame();
    frame.withObjects.push_back(std::move(object));
    struct Leave {
        Frame& frame;
        ~Leave() { frame.withObjects.pop_back(); }
    } leave{frame};
    return ExecuteBlock(statement.body);
}

}  // namespace tavrel::script
