// The interpreter's calls on objects: arguments as rgvarg holds them, variables passed by
// reference, and the errors and exceptions that objects report.
#include <memory>

#include "script_interpreter.h"
#include "script_native_object.h"
#include "text_conversion.h"

namespace tavrel::script {

// A variable passed to an object by reference: the copy the object sees.
struct Interpreter::Reference {
    Reference() { VariantInit(&copy); }
    ~Reference() { VariantClear(&copy); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    Variable* variable = nullptr;
    VARIANT copy;
};

// The arguments of an object's call as rgvarg holds them; cleared when the call is over.
struct Interpreter::PreparedArguments {
    explicit PreparedArguments(std::size_t count) : passed(count) {
        for (VARIANT& argument : passed) {
            VariantInit(&argument);
        }
    }
    ~PreparedArguments() {
        for (VARIANT& argument : passed) {
            VariantClear(&argument);
        }
    }
    PreparedArguments(const PreparedArguments&) = delete;
    PreparedArguments& operator=(const PreparedArguments&) = delete;
    PreparedArguments(PreparedArguments&& other) noexcept
        : passed(std::move(other.passed)), references(std::move(other.references)) {}
    PreparedArguments& operator=(PreparedArguments&&) = delete;

    std::vector<VARIANT> passed;
    std::vector<std::unique_ptr<Reference>> references;
};

Interpreter::PreparedArguments Interpreter::PrepareArguments(const ArgumentList& arguments,
                                                             const Value* assigned) {
    const std::size_t count = arguments.size() + (assigned != nullptr ? 1 : 0);
    PreparedArguments prepared(count);
    // rgvarg holds the arguments last first, after the value a property is set to.
    const auto slot = [&](std::size_t i) -> VARIANT& {
        return prepared.passed[count - 1 - i - (assigned != nullptr ? 1 : 0)];
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Expression& argument = *arguments[i];
        // A variable is passed by reference, as the platform's script engines pass it: the
        // object sees a copy, and what it leaves there is the variable's value afterwards.
        Variable* variable = nullptr;
        if (argument.kind == Expression::Kind::Name &&
            !argument.As<NameExpression>().hasArguments) {
            variable = FindVariable(argument.As<NameExpression>().name);
        }
        if (variable == nullptr || variable->value.IsArray()) {
            const Value value = variable != nullptr ? variable->value : Evaluate(argument);
            if (value.IsArray()) {
                throw HostError(13, Describe(argument));  // no SAFEARRAY to pass it in
            }
            slot(i) = value.ToVariant();
            continue;
        }
        auto reference = std::make_unique<Reference>();
        reference->variable = variable;
        reference->copy = variable->value.ToVariant();
        VARIANT& passed = slot(i);
        passed.vt = VT_BYREF | VT_VARIANT;
        passed.pvarVal = &reference->copy;
        prepared.references.push_back(std::move(reference));
    }
    if (assigned != nullptr) {
        prepared.passed[0] = assigned->ToVariant();
    }
    return prepared;
}

Value Interpreter::CallObject(IDispatch* object, const MemberExpression& member, WORD flags,
                              const ArgumentList& arguments, const Value* assigned) {
    std::u16string wide = com::Utf16FromUtf8(member.name);
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        throw ObjectError(hr, Describe(member));
    }
    // The member's text is made only for an error: a chain of many members calls each in turn.
    return InvokeObject(
        object, id, [&member] { return Describe(member); }, flags, arguments, assigned);
}

Value Interpreter::InvokeObject(IDispatch* object, DISPID id, const std::string& described,
                                WORD flags, const ArgumentList& arguments, const Value* assigned) {
    return InvokeObject(
        object, id, [&described] { return described; }, flags, arguments, assigned);
}

Value Interpreter::InvokeObject(IDispatch* object, DISPID id,
                                const std::function<std::string()>& describe, WORD flags,
                                const ArgumentList& arguments, const Value* assigned) {
    if (NativeObject* native = AsNative(object)) {
        // A method of the script's own class takes variables by reference, as a Sub does.
        const std::size_t count = arguments.size() + (assigned != nullptr ? 1 : 0);
        if (const ProcedureStatement* method = InstanceMethod(*native, id, flags, count)) {
            object->AddRef();  // the object lives through its own call
            const Value held = Value::AdoptObject(object);
            ElementsPassed elements;
            std::unique_ptr<Frame> frame = BindArguments(*method, arguments, assigned, elements);
            try {
                return RunInstanceMethod(*native, *method, std::move(frame));
            } catch (RuntimeError& error) {
                if (error.detail.empty()) {
                    error.detail = describe();
                }
                throw;
            }
        }
        std::vector<Value> values;
        values.reserve(arguments.size() + 1);
        for (const ExpressionPtr& argument : arguments) {
            values.push_back(Evaluate(*argument));
        }
        if (assigned != nullptr) {
            values.push_back(*assigned);
        }
        object->AddRef();  // the object lives through its own call
        const Value held = Value::AdoptObject(object);
        try {
            try {
                return native->Call(id, flags, values);
            } catch (const RuntimeError& error) {
                // o.Collection(i): a property without parameters gives an object, whose default
                // member takes them.
                if (error.number != 450 || values.empty() || assigned != nullptr) {
                    throw;
                }
                std::vector<Value> none;
                const Value got = native->Call(id, DISPATCH_PROPERTYGET, none);
                NativeObject* inner = AsNative(got.Object());
                if (inner == nullptr) {
                    throw;
                }
                return inner->Call(DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, values);
            }
        } catch (RuntimeError& error) {
            if (error.detail.empty()) {
                error.detail = describe();
            }
            throw;
        }
    }
    HRESULT hr = S_OK;
    PreparedArguments prepared = PrepareArguments(arguments, assigned);
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params = {prepared.passed.empty() ? nullptr : prepared.passed.data(),
                         assigned != nullptr ? &putId : nullptr,
                         static_cast<UINT>(prepared.passed.size()), assigned != nullptr ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                        assigned != nullptr ? nullptr : &result, &exception, &argumentError);
    for (const auto& reference : prepared.references) {
        reference->variable->value = Value::Adopt(reference->copy);
    }
    if (hr == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn != nullptr) {
            exception.pfnDeferredFillIn(&exception);
        }
        const HRESULT raised = exception.scode != S_OK ? exception.scode : hr;
        RuntimeError error = ObjectError(raised, describe());
        // What the object says of its error is the error's text and source, as it gave them.
        if (exception.bstrDescription != nullptr && exception.bstrDescription[0] != 0) {
            error.description = Utf8(exception.bstrDescription);
        }
        if (exception.bstrSource != nullptr && exception.bstrSource[0] != 0) {
            error.source = Utf8(exception.bstrSource);
        }
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        throw error;
    }
    if (FAILED(hr)) {
        VariantClear(&result);
        throw ObjectError(hr, describe());
    }
    return Value::Adopt(result);
}

}  // namespace tavrel::script
