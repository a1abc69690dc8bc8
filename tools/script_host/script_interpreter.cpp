#include "script_interpreter.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

#include <pthread.h>

#include "hresult_text.h"
#include "text_conversion.h"

namespace tavrel::script {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct Number {
    bool integer = true;
    long long whole = 0;
    double real = 0;
    double AsDouble() const { return integer ? static_cast<double>(whole) : real; }
};

bool ParseNumber(const std::string& text, Number& number) {
    std::size_t start = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t");
    if (start == std::string::npos) {
        return false;
    }
    const std::string trimmed = text.substr(start, end - start + 1);
    // Decimal notation only (strtod would also take hexadecimal, "inf" and "nan").
    if (trimmed.find_first_not_of("0123456789+-.eE") != std::string::npos) {
        return false;
    }
    char* stop = nullptr;
    const double value = std::strtod(trimmed.c_str(), &stop);
    if (stop == trimmed.c_str() || *stop != '\0' || !std::isfinite(value)) {
        return false;
    }
    number.real = value;
    number.integer = trimmed.find_first_of(".eE") == std::string::npos && std::fabs(value) < 9e15;
    number.whole = number.integer ? static_cast<long long>(value) : 0;
    return true;
}

// Rounds half to even, as VBScript's conversions to integers do.
long long RoundToInteger(double value) {
    const double rounded = std::nearbyint(value);
    if (!(std::fabs(rounded) < 9.0e15)) {
        throw HostError(6);  // beyond any integer a script can hold
    }
    return static_cast<long long>(rounded);
}

Value FromNumber(const Number& number) {
    return number.integer ? Value::Integer(number.whole) : Value::Double(number.real);
}

// Timer: seconds since local midnight, to hundredths.
double SecondsSinceMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    const long long hundredths =
        ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 100 + milliseconds / 10;
    return static_cast<double>(hundredths) / 100.0;
}

// How much of the calling thread's stack procedure calls may use: half of it, so that the
// deepest call still has room for its expressions and for the objects it calls.
std::size_t StackBudget() {
    constexpr std::size_t kFallback = 1u << 20;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return kFallback;
    }
    void* address = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &address, &size) == 0 && size > 0;
    pthread_attr_destroy(&attributes);
    return known ? std::min<std::size_t>(size / 2, std::size_t{64} << 20) : kFallback;
}

// Procedure calls deeper than this are refused whatever the stack allows.
constexpr std::size_t kMaxCallDepth = 10000;

}  // namespace

Interpreter::Interpreter(HostContext context) : m_context(std::move(context)) {}

int Interpreter::Run(const Block& script) {
    m_frames.clear();
    m_frames.push_back(std::make_unique<Frame>());
    m_procedures.clear();
    for (const StatementPtr& statement : script) {
        if (statement->kind == Statement::Kind::Procedure) {
            m_procedures[Lower(statement->variable)] = statement.get();  // usable from anywhere
        }
    }
    m_stackBase = static_cast<const char*>(__builtin_frame_address(0));
    m_stackBudget = StackBudget();
    int code = 0;
    try {
        ExecuteBlock(script);
    } catch (const QuitRequest& quit) {
        code = quit.code;
    } catch (const RuntimeError& error) {
        Report(error);
        code = 1;
    }
    // Objects go before their modules may be unloaded.
    m_frames.clear();
    return code;
}

Interpreter::Flow Interpreter::ExecuteBlock(const Block& block) {
    for (const StatementPtr& statement : block) {
        const Flow flow = ExecuteGuarded(*statement);
        if (flow != Flow::Normal) {
            return flow;
        }
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecuteGuarded(const Statement& statement) {
    try {
        try {
            return Execute(statement);
        } catch (const std::bad_alloc&) {
            throw HostError(7);
        }
    } catch (RuntimeError& error) {
        if (error.position.line == 0) {
            error.position = statement.position;
        }
        // The frames of the procedures the error left are gone: this is the handler that
        // applies where the statement runs.
        if (!CurrentFrame().resumeNext) {
            throw;
        }
        m_err = error;  // and go on with the next statement
        return Flow::Normal;
    }
}

Interpreter::Flow Interpreter::Execute(const Statement& statement) {
    switch (statement.kind) {
        case Statement::Kind::OptionExplicit:
            m_explicit = true;
            return Flow::Normal;
        case Statement::Kind::Procedure:  // defined before the script runs
            return Flow::Normal;
        case Statement::Kind::Dim:
            for (const std::string& name : statement.names) {
                if (m_frames.size() == 1 && FindProcedure(name) != nullptr) {
                    throw HostError(1041, name);
                }
                if (!CurrentFrame().variables.emplace(Lower(name), Variable{}).second) {
                    throw HostError(1041, name);
                }
            }
            return Flow::Normal;
        case Statement::Kind::OnErrorResumeNext:
            CurrentFrame().resumeNext = true;
            m_err = RuntimeError{};
            return Flow::Normal;
        case Statement::Kind::OnErrorGoto0:
            CurrentFrame().resumeNext = false;
            return Flow::Normal;
        case Statement::Kind::Assign:
            Assign(statement);
            return Flow::Normal;
        case Statement::Kind::For:
            return RunFor(statement);
        case Statement::Kind::Do:
            return RunDo(statement);
        case Statement::Kind::Exit:
            if (statement.exitFrom == "do") {
                return Flow::ExitDo;
            }
            return statement.exitFrom == "for" ? Flow::ExitFor : Flow::ExitProcedure;
        case Statement::Kind::If:
            for (std::size_t i = 0; i < statement.conditions.size(); ++i) {
                if (Truth(Evaluate(*statement.conditions[i]), Describe(*statement.conditions[i]))) {
                    return ExecuteBlock(statement.branches[i]);
                }
            }
            return ExecuteBlock(statement.elseBlock);
        case Statement::Kind::Call:
            if (statement.target->kind == Expression::Kind::Member) {
                EvaluateMember(*statement.target, true, statement.arguments);
                return Flow::Normal;
            }
            if (const Statement* procedure = FindProcedure(statement.target->text)) {
                CallProcedure(*procedure, statement.arguments);
                return Flow::Normal;
            }
            throw HostError(13, statement.target->text);  // as VBScript reports an unknown Sub
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::RunDo(const Statement& statement) {
    while (true) {
        if (!statement.testAtEnd && !DoContinues(statement)) {
            return Flow::Normal;
        }
        const Flow flow = ExecuteBlock(statement.body);
        if (flow == Flow::ExitDo) {
            return Flow::Normal;
        }
        if (flow != Flow::Normal) {
            return flow;
        }
        if (statement.testAtEnd && !DoContinues(statement)) {
            return Flow::Normal;
        }
    }
}

bool Interpreter::DoContinues(const Statement& statement) {
    if (statement.conditions.empty()) {
        return true;
    }
    const Expression& condition = *statement.conditions.front();
    return Truth(Evaluate(condition), Describe(condition)) != statement.untilCondition;
}

Value Interpreter::CallProcedure(const Statement& procedure,
                                 const std::vector<ExpressionPtr>& arguments) {
    const std::string& name = procedure.variable;
    if (arguments.size() != procedure.names.size()) {
        throw HostError(450, name);
    }
    // Arguments are evaluated where the call is; a variable is passed by reference unless the
    // parameter is ByVal (an expression, also a variable in parentheses, is passed by value).
    auto frame = std::make_unique<Frame>();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Expression& argument = *arguments[i];
        Variable parameter;
        Variable* passed = nullptr;
        if (!procedure.byValue[i] && argument.kind == Expression::Kind::Name &&
            !argument.hasArguments) {
            passed = FindVariable(argument.text);
        }
        if (passed != nullptr) {
            parameter.alias = passed;
        } else {
            parameter.value = Evaluate(argument);
        }
        frame->variables[Lower(procedure.names[i])] = std::move(parameter);
    }
    if (procedure.isFunction) {
        frame->variables[Lower(name)] = Variable{};  // the result
    }
    // The stack grows down on every platform this host runs on.
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    const auto used = static_cast<std::size_t>(m_stackBase > here ? m_stackBase - here : 0);
    if (used > m_stackBudget || m_frames.size() >= kMaxCallDepth) {
        throw HostError(28, name);
    }
    m_frames.push_back(std::move(frame));
    struct Leave {
        std::vector<std::unique_ptr<Frame>>& frames;
        ~Leave() { frames.pop_back(); }  // releasing the procedure's objects
    } leave{m_frames};
    ExecuteBlock(procedure.body);
    if (!procedure.isFunction) {
        return Value();
    }
    return std::move(CurrentFrame().variables[Lower(name)].value);
}

bool Interpreter::Truth(const Value& value, const std::string& detail) {
    if (value.Type() == VT_BOOL) {
        return value.Raw().boolVal != VARIANT_FALSE;
    }
    if (value.Type() == VT_NULL || value.Type() == VT_EMPTY) {
        return false;
    }
    std::string text;
    Number number;
    if (value.IsObject() || !TextOf(value, false, text)) {
        throw HostError(13, detail);
    }
    if (value.IsText()) {
        const std::string lower = Lower(text);
        if (lower == "true" || lower == "false") {
            return lower == "true";
        }
    }
    if (!ParseNumber(text, number)) {
        throw HostError(13, detail);
    }
    return number.AsDouble() != 0;
}

void Interpreter::Assign(const Statement& statement) {
    const Expression& target = *statement.target;
    Value value = Evaluate(*statement.value);
    if (statement.isSet) {
        if (!value.IsObject()) {
            throw HostError(424, Describe(*statement.value));
        }
    } else if (value.IsObject()) {
        value = DefaultValue(value, Describe(*statement.value));
    }
    if (target.kind == Expression::Kind::Member) {
        const Expression& owner = *target.object;
        if (owner.kind == Expression::Kind::Name && IsBuiltinObject(owner.text)) {
            throw HostError(438, Describe(target));
        }
        const Value object = Evaluate(owner);
        if (object.Object() == nullptr) {
            throw HostError(424, Describe(owner));
        }
        CallObject(object.Object(), target.text,
                   statement.isSet ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, {},
                   Describe(target), &value);
        return;
    }
    if (IsBuiltinObject(target.text) && FindVariable(target.text) == nullptr) {
        throw HostError(501, target.text);
    }
    AssignedVariable(target.text).value = std::move(value);
}

Interpreter::Flow Interpreter::RunFor(const Statement& statement) {
    const auto numberOf = [&](const Expression& expression) {
        const Value value = Evaluate(expression);
        std::string text;
        Number number;
        if (!TextOf(value, false, text) || !ParseNumber(text, number)) {
            throw HostError(13, Describe(expression));
        }
        return number;
    };
    const Number from = numberOf(*statement.from);
    const Number to = numberOf(*statement.to);
    Number step;
    step.whole = 1;
    if (statement.step != nullptr) {
        step = numberOf(*statement.step);
    }
    Variable* variable = &AssignedVariable(statement.variable);
    const bool integral = from.integer && to.integer && step.integer;
    Number current = from;
    while (true) {
        const double now = current.AsDouble();
        const double limit = to.AsDouble();
        if ((step.AsDouble() >= 0 && now > limit) || (step.AsDouble() < 0 && now < limit)) {
            return Flow::Normal;
        }
        variable->value = FromNumber(current);
        const Flow flow = ExecuteBlock(statement.body);
        if (flow == Flow::ExitFor) {
            return Flow::Normal;
        }
        if (flow != Flow::Normal) {
            return flow;
        }
        // The loop variable may have been changed by the body.
        std::string text;
        if (!TextOf(variable->value, false, text) || !ParseNumber(text, current)) {
            throw HostError(13, statement.variable);
        }
        if (integral && current.integer) {
            current.whole += step.whole;
        } else {
            current.real = current.AsDouble() + step.AsDouble();
            current.integer = false;
        }
    }
}

Interpreter::Variable* Interpreter::FindVariable(const std::string& name) {
    const std::string key = Lower(name);
    // A procedure's own variables, then the script's.
    for (Frame* frame : {m_frames.back().get(), m_frames.front().get()}) {
        const auto found = frame->variables.find(key);
        if (found != frame->variables.end()) {
            return found->second.alias != nullptr ? found->second.alias : &found->second;
        }
    }
    return nullptr;
}

Interpreter::Variable& Interpreter::AssignedVariable(const std::string& name) {
    if (Variable* variable = FindVariable(name)) {
        return *variable;
    }
    if (m_explicit) {
        throw HostError(500, name);
    }
    if (FindProcedure(name) != nullptr) {
        throw HostError(501, name);
    }
    return CurrentFrame().variables[Lower(name)];  // a procedure's undeclared variable is local
}

const Statement* Interpreter::FindProcedure(const std::string& name) const {
    const auto found = m_procedures.find(Lower(name));
    return found == m_procedures.end() ? nullptr : found->second;
}

bool Interpreter::IsBuiltinObject(const std::string& name) {
    const std::string lower = Lower(name);
    return (lower == "wscript" || lower == "err") && FindVariable(name) == nullptr;
}

std::string Interpreter::Describe(const Expression& expression) const {
    switch (expression.kind) {
        case Expression::Kind::Name:
            return expression.text;
        case Expression::Kind::Member:
            return Describe(*expression.object) + "." + expression.text;
        case Expression::Kind::Literal:
            return expression.literal == LiteralKind::String ? "\"" + expression.text + "\"" : "";
        default:
            return "";
    }
}

Value Interpreter::Evaluate(const Expression& expression) {
    switch (expression.kind) {
        case Expression::Kind::Literal:
            switch (expression.literal) {
                case LiteralKind::Empty:
                    return Value();
                case LiteralKind::Null:
                    return Value::Null();
                case LiteralKind::Nothing:
                    return Value::Nothing();
                case LiteralKind::Boolean:
                    return Value::Boolean(expression.boolean);
                case LiteralKind::Integer:
                    return Value::Integer(expression.integer);
                case LiteralKind::Double:
                    return Value::Double(expression.number);
                case LiteralKind::String:
                    return Value::Text(expression.text);
            }
            return Value();
        case Expression::Kind::Name:
            return EvaluateName(expression);
        case Expression::Kind::Member:
            return EvaluateMember(expression, false, expression.arguments);
        case Expression::Kind::Parenthesized:
            return Evaluate(*expression.left);
        case Expression::Kind::Unary:
            return EvaluateUnary(expression);
        case Expression::Kind::Binary:
            return EvaluateBinary(expression);
    }
    return Value();
}

Value Interpreter::EvaluateName(const Expression& expression) {
    const Statement* procedure = FindProcedure(expression.text);
    // Inside a function its name is the result; with arguments, it is a call.
    if (Variable* variable = FindVariable(expression.text);
        variable != nullptr && !(expression.hasArguments && procedure != nullptr)) {
        if (expression.hasArguments) {
            throw HostError(13, expression.text);  // no arrays
        }
        return variable->value;
    }
    if (procedure != nullptr) {
        if (!procedure->isFunction) {
            throw HostError(13, expression.text);  // a Sub has no value
        }
        return CallProcedure(*procedure, expression.arguments);
    }
    const std::string name = Lower(expression.text);
    if (name == "timer") {
        if (!expression.arguments.empty()) {
            throw HostError(450, expression.text);
        }
        return Value::Double(SecondsSinceMidnight());
    }
    if (name == "err") {
        return Value::Integer(m_err.number);  // Err's default property is Number
    }
    if (name == "wscript") {
        throw HostError(438, expression.text);
    }
    static const char* const kFunctions[] = {
        "createobject", "cstr",  "clng",  "cint",     "cdbl",    "cbool",  "hex",
        "len",          "ucase", "lcase", "isobject", "isempty", "isnull", "typename"};
    for (const char* function : kFunctions) {
        if (name == function) {
            return CallFunction(expression);
        }
    }
    if (m_explicit || expression.hasArguments) {
        throw expression.hasArguments ? HostError(13, expression.text)
                                      : HostError(500, expression.text);
    }
    return Value();  // an undeclared variable is Empty
}

Value Interpreter::CallFunction(const Expression& expression) {
    const std::string name = Lower(expression.text);
    const auto& arguments = expression.arguments;
    // CreateObject takes a second, ignored argument (the server name) as the platform's does.
    if (arguments.empty() || arguments.size() > (name == "createobject" ? 2u : 1u)) {
        throw HostError(450, expression.text);
    }
    Value argument = Evaluate(*arguments[0]);
    const auto text = [&](bool alphaBool) {
        std::string result;
        Value plain =
            argument.IsObject() ? DefaultValue(argument, Describe(*arguments[0])) : argument;
        if (plain.Type() == VT_NULL) {
            throw HostError(94, expression.text);
        }
        if (!TextOf(plain, alphaBool, result)) {
            throw HostError(13, expression.text);
        }
        return result;
    };
    const auto number = [&]() {
        Number result;
        if (argument.Type() == VT_BOOL) {
            result.whole = argument.Raw().boolVal != VARIANT_FALSE ? -1 : 0;
            return result;
        }
        if (!ParseNumber(text(false), result)) {
            throw HostError(13, expression.text);
        }
        return result;
    };
    if (name == "createobject") {
        const std::string progId = text(false);
        IDispatch* object = nullptr;
        std::string explanation;
        const HRESULT hr = m_context.createObject(progId, &object, explanation);
        if (FAILED(hr) || object == nullptr) {
            RuntimeError error = HostError(429, progId);
            error.hresult = FAILED(hr) ? hr : E_NOINTERFACE;
            error.source = explanation;
            throw error;
        }
        return Value::AdoptObject(object);
    }
    if (name == "cstr") {
        return Value::Text(text(true));
    }
    if (name == "clng" || name == "cint") {
        const Number n = number();
        const long long whole = n.integer ? n.whole : RoundToInteger(n.real);
        const long long lowest = name == "cint" ? -32768 : -2147483648LL;
        const long long highest = name == "cint" ? 32767 : 2147483647LL;
        if (whole < lowest || whole > highest) {
            throw HostError(6, expression.text);
        }
        return Value::Integer(whole);
    }
    if (name == "cdbl") {
        return Value::Double(number().AsDouble());
    }
    if (name == "cbool") {
        return Value::Boolean(number().AsDouble() != 0);
    }
    if (name == "hex") {
        const Number n = number();
        const long long whole = n.integer ? n.whole : RoundToInteger(n.real);
        char digits[24];
        if (whole >= 0) {
            std::snprintf(digits, sizeof digits, "%llX", whole);
        } else if (argument.Type() == VT_I2) {
            std::snprintf(digits, sizeof digits, "%X",
                          static_cast<unsigned>(static_cast<std::uint16_t>(whole)));
        } else {
            std::snprintf(digits, sizeof digits, "%X",
                          static_cast<unsigned>(static_cast<std::uint32_t>(whole)));
        }
        return Value::Text(digits);
    }
    if (name == "len") {
        return Value::Integer(static_cast<long long>(com::Utf16FromUtf8(text(true)).size()));
    }
    if (name == "ucase" || name == "lcase") {
        std::string result = text(true);
        for (char& c : result) {
            c = static_cast<char>(name == "ucase" ? std::toupper(static_cast<unsigned char>(c))
                                                  : std::tolower(static_cast<unsigned char>(c)));
        }
        return Value::Text(result);
    }
    if (name == "isobject") {
        return Value::Boolean(argument.IsObject());
    }
    if (name == "isempty") {
        return Value::Boolean(argument.Type() == VT_EMPTY);
    }
    if (name == "isnull") {
        return Value::Boolean(argument.Type() == VT_NULL);
    }
    // TypeName
    switch (argument.Type()) {
        case VT_EMPTY:
            return Value::Text("Empty");
        case VT_NULL:
            return Value::Text("Null");
        case VT_I2:
            return Value::Text("Integer");
        case VT_I4:
            return Value::Text("Long");
        case VT_R8:
            return Value::Text("Double");
        case VT_BOOL:
            return Value::Text("Boolean");
        case VT_BSTR:
            return Value::Text("String");
        default:
            break;
    }
    if (argument.IsNothing()) {
        return Value::Text("Nothing");
    }
    if (IDispatch* object = argument.Object()) {
        ITypeInfo* info = nullptr;
        if (SUCCEEDED(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)) && info != nullptr) {
            BSTR typeName = nullptr;
            const HRESULT hr =
                info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr);
            info->Release();
            if (SUCCEEDED(hr) && typeName != nullptr) {
                Value result = Value::Text(Utf8(typeName));
                SysFreeString(typeName);
                return result;
            }
        }
    }
    return Value::Text("Object");
}

Value Interpreter::EvaluateMember(const Expression& member, bool asStatement,
                                  const std::vector<ExpressionPtr>& arguments) {
    const Expression& owner = *member.object;
    if (owner.kind == Expression::Kind::Name && IsBuiltinObject(owner.text)) {
        return Lower(owner.text) == "wscript" ? WScriptMember(member, arguments)
                                              : ErrMember(member, arguments);
    }
    if (owner.kind == Expression::Kind::Member && owner.object->kind == Expression::Kind::Name &&
        IsBuiltinObject(owner.object->text) && Lower(owner.object->text) == "wscript") {
        // WScript.Arguments.Count / .Item(i)
        if (Lower(owner.text) == "arguments") {
            const std::string what = Lower(member.text);
            if (what == "count" && arguments.empty()) {
                return Value::Integer(static_cast<long long>(m_context.arguments.size()));
            }
            if (what == "item" && arguments.size() == 1) {
                return WScriptMember(owner, arguments);
            }
        }
        throw HostError(438, Describe(member));
    }
    const Value object = Evaluate(owner);
    if (object.Object() == nullptr) {
        throw HostError(424, Describe(owner));
    }
    const WORD flags = asStatement ? DISPATCH_METHOD : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    return CallObject(object.Object(), member.text, flags, arguments, Describe(member));
}

Interpreter::Arguments Interpreter::PrepareArguments(const std::vector<ExpressionPtr>& arguments) {
    Arguments prepared;
    prepared.values.reserve(arguments.size());
    std::vector<Variable*> byReference(arguments.size(), nullptr);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Expression& argument = *arguments[i];
        // A variable is passed by reference, as the platform's script engines pass it.
        if (argument.kind == Expression::Kind::Name && !argument.hasArguments) {
            byReference[i] = FindVariable(argument.text);
        }
        prepared.values.push_back(byReference[i] != nullptr ? Value() : Evaluate(argument));
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (byReference[i] != nullptr) {
            VARIANT& reference = prepared.values[i].Raw();
            reference.vt = VT_BYREF | VT_VARIANT;
            reference.pvarVal = &byReference[i]->value.Raw();
        }
        prepared.passed.push_back(&prepared.values[i].Raw());
    }
    return prepared;
}

Value Interpreter::CallObject(IDispatch* object, const std::string& name, WORD flags,
                              const std::vector<ExpressionPtr>& arguments,
                              const std::string& detail, const Value* assigned) {
    std::u16string wide = com::Utf16FromUtf8(name);
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        throw ObjectError(hr, detail);
    }
    Arguments prepared = PrepareArguments(arguments);
    Value put;
    if (assigned != nullptr) {
        put = *assigned;
        prepared.passed.push_back(&put.Raw());
    }
    // rgvarg holds the arguments last first.
    std::vector<VARIANT> reversed;
    reversed.reserve(prepared.passed.size());
    for (auto it = prepared.passed.rbegin(); it != prepared.passed.rend(); ++it) {
        reversed.push_back(**it);
    }
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(),
                         assigned != nullptr ? &putId : nullptr, static_cast<UINT>(reversed.size()),
                         assigned != nullptr ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                        assigned != nullptr ? nullptr : &result, &exception, &argumentError);
    // The copies in rgvarg share what `prepared` owns; they are not cleared here.
    std::string exceptionText;
    if (hr == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn != nullptr) {
            exception.pfnDeferredFillIn(&exception);
        }
        if (exception.bstrDescription != nullptr) {
            exceptionText = Utf8(exception.bstrDescription);
        }
        const HRESULT raised = exception.scode != S_OK ? exception.scode : hr;
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        RuntimeError error = ObjectError(raised, detail);
        if (!exceptionText.empty()) {
            error.description = exceptionText;
        }
        throw error;
    }
    if (FAILED(hr)) {
        VariantClear(&result);
        throw ObjectError(hr, detail);
    }
    return Value::Adopt(result);
}

Value Interpreter::DefaultValue(const Value& value, const std::string& detail) {
    IDispatch* object = value.Object();
    if (object == nullptr) {
        throw HostError(value.IsNothing() ? 91 : 438, detail);
    }
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT,
                                      DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    if (FAILED(hr)) {
        throw ObjectError(DISP_E_MEMBERNOTFOUND, detail);
    }
    Value plain = Value::Adopt(result);
    if (plain.IsObject()) {
        throw HostError(438, detail);
    }
    return plain;
}

Value Interpreter::WScriptMember(const Expression& member,
                                 const std::vector<ExpressionPtr>& arguments) {
    const std::string name = Lower(member.text);
    if (name == "echo") {
        std::string line;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            Value value = Evaluate(*arguments[i]);
            if (value.IsObject()) {
                value = DefaultValue(value, Describe(*arguments[i]));
            }
            std::string text;
            if (value.Type() == VT_EMPTY) {
                text.clear();
            } else if (!TextOf(value, false, text)) {
                throw HostError(13, "WScript.Echo");
            }
            line += (i == 0 ? "" : " ") + text;
        }
        *m_context.out << line << "\n";
        m_context.out->flush();
        return Value();
    }
    if (name == "sleep" || name == "quit") {
        if (arguments.size() > 1 || (name == "sleep" && arguments.empty())) {
            throw HostError(450, "WScript." + member.text);
        }
        long long whole = 0;
        if (!arguments.empty()) {
            Value value = Evaluate(*arguments[0]);
            std::string text;
            Number number;
            if (!TextOf(value, false, text) || !ParseNumber(text, number)) {
                throw HostError(13, "WScript." + member.text);
            }
            whole = number.integer ? number.whole : RoundToInteger(number.real);
        }
        if (name == "quit") {
            throw QuitRequest{static_cast<int>(whole)};
        }
        if (whole < 0 || whole > 2147483647LL) {
            throw HostError(5, "WScript.Sleep");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(whole));
        return Value();
    }
    if (name == "arguments" || name == "item") {
        if (arguments.size() != 1) {
            throw HostError(450, "WScript.Arguments");
        }
        const Value index = Evaluate(*arguments[0]);
        std::string text;
        Number number;
        if (!TextOf(index, false, text) || !ParseNumber(text, number) || !number.integer) {
            throw HostError(13, "WScript.Arguments");
        }
        if (number.whole < 0 ||
            static_cast<std::size_t>(number.whole) >= m_context.arguments.size()) {
            throw HostError(9, "WScript.Arguments");
        }
        return Value::Text(m_context.arguments[static_cast<std::size_t>(number.whole)]);
    }
    if (name == "scriptname" || name == "scriptfullname") {
        const std::string& path = m_context.scriptPath;
        return Value::Text(name == "scriptname" ? path.substr(path.find_last_of('/') + 1) : path);
    }
    throw HostError(438, "WScript." + member.text);
}

Value Interpreter::ErrMember(const Expression& member,
                             const std::vector<ExpressionPtr>& arguments) {
    const std::string name = Lower(member.text);
    if (name == "clear" && arguments.empty()) {
        m_err = RuntimeError{};
        return Value();
    }
    if (name == "number" && arguments.empty()) {
        return Value::Integer(m_err.number);
    }
    if (name == "description" && arguments.empty()) {
        return Value::Text(m_err.description);
    }
    if (name == "source" && arguments.empty()) {
        return Value::Text(m_err.source);
    }
    if (name == "raise" && !arguments.empty() && arguments.size() <= 3) {
        std::string text;
        Number number;
        const Value code = Evaluate(*arguments[0]);
        if (!TextOf(code, false, text) || !ParseNumber(text, number) || !number.integer) {
            throw HostError(13, "Err.Raise");
        }
        RuntimeError raised = HostError(static_cast<int>(number.whole));
        raised.number = static_cast<LONG>(number.whole);
        if (arguments.size() > 1) {
            TextOf(Evaluate(*arguments[1]), true, raised.source);
        }
        if (arguments.size() > 2) {
            TextOf(Evaluate(*arguments[2]), true, raised.description);
        }
        throw raised;
    }
    throw HostError(438, "Err." + member.text);
}

Value Interpreter::EvaluateUnary(const Expression& expression) {
    Value operand = Evaluate(*expression.left);
    if (operand.IsObject()) {
        operand = DefaultValue(operand, Describe(*expression.left));
    }
    if (operand.Type() == VT_NULL) {
        return Value::Null();
    }
    if (expression.text == "not") {
        if (operand.Type() == VT_BOOL) {
            return Value::Boolean(operand.Raw().boolVal == VARIANT_FALSE);
        }
    }
    std::string text;
    Number number;
    if (!TextOf(operand, false, text) || !ParseNumber(text.empty() ? "0" : text, number)) {
        throw HostError(13, Describe(*expression.left));
    }
    if (expression.text == "not") {
        const long long whole = number.integer ? number.whole : RoundToInteger(number.real);
        return Value::Integer(~static_cast<std::int32_t>(whole));
    }
    if (expression.text == "-") {
        if (number.integer) {
            number.whole = -number.whole;
        } else {
            number.real = -number.real;
        }
    }
    return FromNumber(number);
}

Value Interpreter::EvaluateBinary(const Expression& expression) {
    Value left = Evaluate(*expression.left);
    Value right = Evaluate(*expression.right);
    if (left.IsObject()) {
        left = DefaultValue(left, Describe(*expression.left));
    }
    if (right.IsObject()) {
        right = DefaultValue(right, Describe(*expression.right));
    }
    const std::string& op = expression.text;
    if (op == "&") {
        std::string a;
        std::string b;
        if (left.Type() != VT_NULL && !TextOf(left, true, a)) {
            throw HostError(13, Describe(*expression.left));
        }
        if (right.Type() != VT_NULL && !TextOf(right, true, b)) {
            throw HostError(13, Describe(*expression.right));
        }
        return Value::Text(a + b);
    }
    if (left.Type() == VT_NULL || right.Type() == VT_NULL) {
        return Value::Null();
    }
    const bool comparison =
        op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
    const auto compared = [&](int order) {
        if (op == "=")
            return Value::Boolean(order == 0);
        if (op == "<>")
            return Value::Boolean(order != 0);
        if (op == "<")
            return Value::Boolean(order < 0);
        if (op == ">")
            return Value::Boolean(order > 0);
        if (op == "<=")
            return Value::Boolean(order <= 0);
        return Value::Boolean(order >= 0);
    };
    std::string leftText;
    std::string rightText;
    TextOf(left, false, leftText);
    TextOf(right, false, rightText);
    if (comparison && left.IsText() && right.IsText()) {
        const int order = leftText.compare(rightText);
        return compared(order < 0 ? -1 : order > 0 ? 1 : 0);
    }
    if (op == "+" && left.IsText() && right.IsText()) {
        return Value::Text(leftText + rightText);
    }
    Number a;
    Number b;
    const bool leftNumeric = ParseNumber(leftText.empty() ? "0" : leftText, a);
    const bool rightNumeric = ParseNumber(rightText.empty() ? "0" : rightText, b);
    if (comparison && (!leftNumeric || !rightNumeric)) {
        // A number is less than any text that is not a number.
        if (!leftNumeric && !rightNumeric) {
            return compared(leftText.compare(rightText) < 0 ? -1 : leftText == rightText ? 0 : 1);
        }
        return compared(leftNumeric ? -1 : 1);
    }
    if (!leftNumeric) {
        throw HostError(13, Describe(*expression.left));
    }
    if (!rightNumeric) {
        throw HostError(13, Describe(*expression.right));
    }
    if (comparison) {
        const double x = a.AsDouble();
        const double y = b.AsDouble();
        return compared(x < y ? -1 : x > y ? 1 : 0);
    }
    const bool integers = a.integer && b.integer;
    if (op == "and" || op == "or" || op == "xor") {
        if (left.Type() == VT_BOOL && right.Type() == VT_BOOL) {
            const bool x = left.Raw().boolVal != VARIANT_FALSE;
            const bool y = right.Raw().boolVal != VARIANT_FALSE;
            return Value::Boolean(op == "and" ? (x && y) : op == "or" ? (x || y) : (x != y));
        }
        const auto x = static_cast<std::int32_t>(a.integer ? a.whole : RoundToInteger(a.real));
        const auto y = static_cast<std::int32_t>(b.integer ? b.whole : RoundToInteger(b.real));
        return Value::Integer(op == "and" ? (x & y) : op == "or" ? (x | y) : (x ^ y));
    }
    if (op == "+" || op == "-" || op == "*") {
        long long whole = 0;
        const bool overflowed = op == "+"   ? __builtin_add_overflow(a.whole, b.whole, &whole)
                                : op == "-" ? __builtin_sub_overflow(a.whole, b.whole, &whole)
                                            : __builtin_mul_overflow(a.whole, b.whole, &whole);
        if (integers && !overflowed) {
            return Value::Integer(whole);
        }
        const double x = a.AsDouble();
        const double y = b.AsDouble();
        const double result = op == "+" ? x + y : op == "-" ? x - y : x * y;
        if (!std::isfinite(result)) {
            throw HostError(6, Describe(expression));
        }
        return Value::Double(result);
    }
    if (op == "/") {
        if (b.AsDouble() == 0) {
            throw HostError(11);
        }
        return Value::Double(a.AsDouble() / b.AsDouble());
    }
    if (op == "\\" || op == "mod") {
        const long long x = a.integer ? a.whole : RoundToInteger(a.real);
        const long long y = b.integer ? b.whole : RoundToInteger(b.real);
        if (y == 0) {
            throw HostError(11);
        }
        return Value::Integer(op == "\\" ? x / y : x % y);
    }
    // ^
    const double result = std::pow(a.AsDouble(), b.AsDouble());
    if (!std::isfinite(result)) {
        throw HostError(5);
    }
    return Value::Double(result);
}

void Interpreter::Report(const RuntimeError& error) const {
    std::ostream& err = *m_context.err;
    err << m_context.scriptPath << "(" << error.position.line << ", " << error.position.column
        << "): runtime error " << error.number << ": " << error.description;
    if (!error.detail.empty()) {
        err << ": '" << error.detail << "'";
    }
    if (error.hresult != S_OK) {
        err << " [HRESULT " << com::DescribeHresult(error.hresult) << "]";
    }
    if (!error.source.empty() && error.hresult != S_OK) {
        err << " (" << error.source << ")";
    }
    err << "\n";
}

}  // namespace tavrel::script
