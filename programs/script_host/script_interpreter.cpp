// The interpreter's statements, variables, procedures and error handling, and the stack budget
// that keeps deep scripts from exhausting the stack.
#include "script_interpreter.h"

#include <algorithm>

#include "script_conversions.h"
#include "script_dispatch.h"
#include "script_host_objects_factory.h"
#include "script_names.h"
#include "script_operators.h"
#include "script_stack.h"
#include "script_wscript.h"

namespace tavrel::script {
namespace {

// Procedure calls deeper than this are refused whatever the stack allows.
constexpr std::size_t kMaxCallDepth = 10000;

}  // namespace

Interpreter::Interpreter(HostContext context) : m_context(std::move(context)) {
    // The host's own objects come first, as the libraries of Windows Script Host are always there.
    m_context.createObject = [outside = std::move(m_context.createObject),
                              system = m_context.systemAccess, dialogs = m_context.userDialogs](
                                 const std::string& progId, IDispatch** object,
                                 std::string& explanation) -> HRESULT {
        if (!system && IsSystemObject(progId)) {
            explanation = progId + " is not available to this host";
            return CO_E_CLASSSTRING;
        }
        if (NativeObject* own = CreateHostObject(progId, dialogs)) {
            *object = own;
            return S_OK;
        }
        if (!outside) {
            explanation = "no objects here";
            return CO_E_CLASSSTRING;
        }
        return outside(progId, object, explanation);
    };
}

namespace {

// Not a runtime error: On Error Resume Next must not take it.
struct StepLimitReached {};

}  // namespace

int Interpreter::Run(const Block& script) {
    m_steps = 0;
    m_wscript = ValueOfNative(
        NewWScript({m_context.scriptPath, &m_context.arguments, m_context.in, m_context.out,
                    m_context.err, &m_context.createObject, &m_sleep}));
    ReleaseFrames();
    m_frames.push_back(std::make_unique<Frame>());
    m_procedures.clear();
    Register(script);
    m_stackBase = static_cast<const char*>(__builtin_frame_address(0));
    // Procedure calls may use half of the stack, so that the deepest call still has room for its
    // expressions; those stop at three quarters, leaving room for the objects they call.
    const std::size_t stack = StackRoomBelow(m_stackBase);
    m_callBudget = stack / 2;
    m_expressionBudget = stack / 4 * 3;
    int code = 0;
    try {
        ExecuteBlock(script);
    } catch (const QuitRequest& quit) {
        code = quit.code;
    } catch (const RuntimeError& error) {
        Report(error);
        code = 1;
    } catch (const StepLimitReached&) {
        *m_context.err << m_context.scriptPath << ": stopped after " << m_stepLimit << " steps\n";
        code = 1;
    }
    // Objects go before their modules may be unloaded.
    ReleaseFrames();
    return code;
}

std::size_t Interpreter::StackUsed() const {
    // The stack grows down on every platform this host runs on.
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    return static_cast<std::size_t>(m_stackBase > here ? m_stackBase - here : 0);
}

void Interpreter::CheckExpressionStack() const {
    if (StackUsed() > m_expressionBudget) {
        throw HostError(28);
    }
}

void Interpreter::CountStep() {
    if (m_stepLimit != 0 && ++m_steps > m_stepLimit) {
        throw StepLimitReached{};
    }
}

Interpreter::Flow Interpreter::ExecuteBlock(const Block& block) {
    CheckExpressionStack();
    CountStep();
    for (const StatementPtr& statement : block) {
        CountStep();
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
        } catch (const ValueError& error) {
            throw HostError(error.number);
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
        case Statement::Kind::Class:
            return Flow::Normal;
        case Statement::Kind::Dim:
            Declare(statement.As<DimStatement>());
            return Flow::Normal;
        case Statement::Kind::OnError:
            CurrentFrame().resumeNext = statement.As<OnErrorStatement>().resumeNext;
            if (CurrentFrame().resumeNext) {
                m_err = RuntimeError{};
            }
            return Flow::Normal;
        case Statement::Kind::Assign:
            Assign(statement.As<AssignStatement>());
            return Flow::Normal;
        case Statement::Kind::Call:
            RunCall(statement.As<CallStatement>());
            return Flow::Normal;
        case Statement::Kind::If:
            return RunIf(statement.As<IfStatement>());
        case Statement::Kind::For:
            return RunFor(statement.As<ForStatement>());
        case Statement::Kind::Do:
            return RunDo(statement.As<DoStatement>());
        case Statement::Kind::Const:
            DeclareConstants(statement.As<ConstStatement>());
            return Flow::Normal;
        case Statement::Kind::ReDim:
            Redimension(statement.As<ReDimStatement>());
            return Flow::Normal;
        case Statement::Kind::Erase:
            Erase(statement.As<EraseStatement>());
            return Flow::Normal;
        case Statement::Kind::Select:
            return RunSelect(statement.As<SelectStatement>());
        case Statement::Kind::ForEach:
            return RunForEach(statement.As<ForEachStatement>());
        case Statement::Kind::With:
            return RunWith(statement.As<WithStatement>());
        case Statement::Kind::Exit:
            switch (statement.As<ExitStatement>().from) {
                case ExitStatement::From::Do:
                    return Flow::ExitDo;
                case ExitStatement::From::For:
                    return Flow::ExitFor;
                case ExitStatement::From::Sub:
                case ExitStatement::From::Function:
                case ExitStatement::From::Property:
                    return Flow::ExitProcedure;
            }
            break;
    }
    return Flow::Normal;
}

void Interpreter::Declare(const DimStatement& statement) {
    // The parser has refused a name declared twice: a Dim that runs again (in a loop, or one
    // that a procedure declared on entry) leaves the variable as it is, unless it makes an array.
    for (const DeclaredVariable& declared : statement.variables) {
        Variable& variable = CurrentFrame().variables[Lower(declared.name)];
        if (declared.isArray) {
            variable.value = ArrayOfDeclared(declared);
        }
    }
}

void Interpreter::RunCall(const CallStatement& statement) {
    const Expression& target = *statement.target;
    if (target.kind == Expression::Kind::Member) {
        EvaluateMember(target.As<MemberExpression>(), true, statement.arguments);
        return;
    }
    if (target.kind != Expression::Kind::Name) {
        throw HostError(13, Describe(target));  // `Me` alone: nothing to call
    }
    const std::string& name = target.As<NameExpression>().name;
    if (const ProcedureStatement* procedure = FindProcedure(name)) {
        CallProcedure(*procedure, statement.arguments);
        return;
    }
    if (FindVariable(name) == nullptr) {
        if (Lower(name) == "execute" || Lower(name) == "executeglobal") {
            ExecuteText(name, statement.arguments);
            return;
        }
        if (const BuiltinFunction* function = FindBuiltinFunction(name)) {
            CallFunction(*function, target.As<NameExpression>(), statement.arguments);
            return;
        }
    }
    throw HostError(13, name);  // as VBScript reports an unknown Sub
}

Interpreter::Flow Interpreter::RunIf(const IfStatement& statement) {
    for (const IfStatement::Branch& branch : statement.branches) {
        if (Truth(Evaluate(*branch.condition), *branch.condition)) {
            return ExecuteBlock(branch.block);
        }
    }
    return ExecuteBlock(statement.elseBlock);
}

Interpreter::Flow Interpreter::RunDo(const DoStatement& statement) {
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

bool Interpreter::DoContinues(const DoStatement& statement) {
    if (statement.condition == nullptr) {
        return true;
    }
    const Expression& condition = *statement.condition;
    return Truth(Evaluate(condition), condition) != statement.until;
}

std::unique_ptr<Interpreter::Frame> Interpreter::BindArguments(const ProcedureStatement& procedure,
                                                               const ArgumentList& arguments,
                                                               const Value* assigned,
                                                               ElementsPassed& elements) {
    const std::size_t given = arguments.size() + (assigned != nullptr ? 1 : 0);
    if (given != procedure.parameters.size()) {
        throw HostError(450, procedure.name);
    }
    // Arguments are evaluated where the call is, first to last.
    auto frame = std::make_unique<Frame>();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Expression& argument = *arguments[i];
        const ProcedureStatement::Parameter& declared = procedure.parameters[i];
        Variable parameter;
        Variable* passed = nullptr;
        if (!declared.byValue && argument.kind == Expression::Kind::Name) {
            const auto& name = argument.As<NameExpression>();
            Variable* variable = FindVariable(name.name);
            if (variable != nullptr && variable->constant) {
                variable = nullptr;  // a constant goes by value
            }
            if (variable != nullptr && !name.hasArguments) {
                passed = variable;
            } else if (variable != nullptr && variable->value.IsArray() &&
                       !(FindProcedure(name.name) != nullptr)) {
                std::vector<long> indices = IndicesOf(name.arguments, name.name);
                Value* element = variable->value.MutableArray().Element(indices);
                if (element == nullptr) {
                    throw HostError(9, name.name);
                }
                passed = &elements.Add(*variable, std::move(indices), *element);
            }
        }
        if (passed != nullptr) {
            parameter.alias = passed;
        } else {
            parameter.value = Evaluate(argument);
        }
        frame->variables[Lower(declared.name)] = std::move(parameter);
    }
    if (assigned != nullptr) {
        frame->variables[Lower(procedure.parameters.back().name)].value = *assigned;
    }
    return frame;
}

Value Interpreter::CallProcedure(const ProcedureStatement& procedure,
                                 const ArgumentList& arguments) {
    ElementsPassed elements;
    std::unique_ptr<Frame> frame = BindArguments(procedure, arguments, nullptr, elements);
    // A class's procedure called by its bare name runs on the instance of its caller.
    return RunProcedure(procedure, std::move(frame), CurrentFrame().instance);
}

Value Interpreter::RunProcedure(const ProcedureStatement& procedure, std::unique_ptr<Frame> frame,
                                ClassInstance* instance) {
    const std::string& name = procedure.name;
    frame->instance = instance;
    if (procedure.isFunction) {
        frame->variables[Lower(name)] = Variable{};  // the result
    }
    for (const std::string& local : procedure.locals) {
        frame->variables.emplace(Lower(local), Variable{});  // local before its Dim runs
    }
    if (StackUsed() > m_callBudget || m_frames.size() + m_framesSetAside >= kMaxCallDepth) {
        throw HostError(28, name);
    }
    m_frames.push_back(std::move(frame));
    struct Leave {
        Interpreter& interpreter;
        ~Leave() { interpreter.PopFrame(); }  // releasing the procedure's objects
    } leave{*this};
    ExecuteBlock(procedure.body);
    if (!procedure.isFunction) {
        return Value();
    }
    return std::move(CurrentFrame().variables[Lower(name)].value);
}

// The innermost frame's objects go one at a time while the frame is still in place: a
// Class_Terminate that one of them runs may look up names in it, or call procedures, which push
// frames of their own.
void Interpreter::PopFrame() {
    Frame& frame = *m_frames.back();
    for (;;) {
        if (!frame.withObjects.empty()) {
            const Value gone = std::move(frame.withObjects.back());
            frame.withObjects.pop_back();
        } else if (!frame.variables.empty()) {
            const auto gone = frame.variables.extract(frame.variables.begin());
        } else {
            break;
        }
    }
    m_frames.pop_back();
}

void Interpreter::ReleaseFrames() {
    while (!m_frames.empty()) {
        PopFrame();
    }
}

bool Interpreter::Truth(const Value& value, const Expression& condition) {
    bool truth = false;
    if (!ToTruth(value, truth)) {
        throw HostError(13, Describe(condition));
    }
    return truth;
}

void Interpreter::Assign(const AssignStatement& statement) {
    const Expression& target = *statement.target;
    Value value = Evaluate(*statement.value);
    if (statement.isSet) {
        if (!value.IsObject()) {
            throw HostError(424, Describe(*statement.value));
        }
    } else if (value.IsObject()) {
        value = DefaultValue(value, Describe(*statement.value));
    }
    const WORD put = statement.isSet ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    if (target.kind == Expression::Kind::Member) {
        const auto& member = target.As<MemberExpression>();
        const Expression& owner = *member.object;
        if (owner.kind == Expression::Kind::Name && IsHostObject(owner.As<NameExpression>().name)) {
            throw HostError(438, Describe(target));
        }
        const Value object = Evaluate(owner);
        if (object.Object() == nullptr) {
            throw HostError(424, Describe(owner));
        }
        CallObject(object.Object(), member, put, member.arguments, &value);
        return;
    }
    if (target.kind != Expression::Kind::Name) {
        throw HostError(501, Describe(target));
    }
    const auto& nameExpression = target.As<NameExpression>();
    const std::string& name = nameExpression.name;
    if (IsHostObject(name)) {
        throw HostError(501, name);
    }
    if (nameExpression.hasArguments) {
        // a(i) = x on an array; d(k) = x on an object's default member.
        Variable* variable = FindVariable(name);
        if (variable != nullptr && variable->value.IsArray()) {
            ElementOf(variable->value, nameExpression) = std::move(value);
            return;
        }
        if (variable != nullptr && variable->value.Object() != nullptr) {
            const Value object = variable->value;
            InvokeObject(object.Object(), DISPID_VALUE, name, put, nameExpression.arguments,
                         &value);
            return;
        }
        throw HostError(variable == nullptr ? 13 : 9, name);
    }
    Variable& variable = AssignedVariable(name);
    if (variable.constant) {
        throw HostError(501, name);
    }
    variable.value = std::move(value);
}

Interpreter::Flow Interpreter::RunFor(const ForStatement& statement) {
    const auto numberOf = [&](const Expression& expression) {
        Value value = Evaluate(expression);
        if (value.IsObject()) {
            value = DefaultValue(value, Describe(expression));
        }
        Number number;
        if (!ToNumber(value, number)) {
            throw HostError(13, Describe(expression));
        }
        return ValueOf(number);
    };
    Value counter = numberOf(*statement.from);
    const Value limit = numberOf(*statement.to);
    const Value step = statement.step != nullptr ? numberOf(*statement.step) : Value::Integer(1);
    const bool upwards =
        BinaryOperation(BinaryOperator::GreaterOrEqual, step, Value::Integer(0), false, false)
            .Variant()
            .boolVal != VARIANT_FALSE;
    Variable* variable = &AssignedVariable(statement.variable);
    while (true) {
        // The counter is set before the test, so that it ends one step past the limit.
        variable->value = counter;
        const Value past = BinaryOperation(upwards ? BinaryOperator::Greater : BinaryOperator::Less,
                                           counter, limit, false, false);
        if (past.Variant().boolVal != VARIANT_FALSE) {
            return Flow::Normal;
        }
        const Flow flow = ExecuteBlock(statement.body);
        if (flow == Flow::ExitFor) {
            return Flow::Normal;
        }
        if (flow != Flow::Normal) {
            return flow;
        }
        // The body may have changed the counter.
        try {
            counter = BinaryOperation(BinaryOperator::Add, variable->value, step, false, false);
        } catch (const ValueError& error) {
            throw HostError(error.number, statement.variable);
        }
        if (!counter.IsNumeric()) {
            throw HostError(13, statement.variable);  // text that the body put there
        }
    }
}

Interpreter::Variable* Interpreter::FindVariable(const std::string& name) {
    const std::string key = Lower(name);
    // A procedure's own variables, its instance's, then the script's.
    Frame& current = *m_frames.back();
    auto found = current.variables.find(key);
    if (found != current.variables.end()) {
        return found->second.alias != nullptr ? found->second.alias : &found->second;
    }
    if (current.instance != nullptr) {
        if (Variable* field = InstanceField(*current.instance, key)) {
            return field;
        }
    }
    Frame& script = *m_frames.front();
    found = script.variables.find(key);
    if (found != script.variables.end()) {
        return &found->second;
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

const ProcedureStatement* Interpreter::FindProcedure(const std::string& name) const {
    if (const ClassInstance* instance = m_frames.empty() ? nullptr : m_frames.back()->instance) {
        if (const ProcedureStatement* own = InstanceProcedure(*instance, Lower(name))) {
            return own;
        }
    }
    const auto found = m_procedures.find(Lower(name));
    return found == m_procedures.end() ? nullptr : found->second;
}

void Interpreter::Report(const RuntimeError& error) const {
    *m_context.err << ErrorReport(m_context.scriptPath, error);
}

}  // namespace tavrel::script
