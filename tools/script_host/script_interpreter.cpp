/*
 * Runs a parsed script by walking its syntax tree: Run registers the procedures, then
 * ExecuteBlock, ExecuteGuarded and Execute work through the statements while Evaluate and its
 * helpers compute the expressions. Variables live in a stack of frames, the script's own at the
 * front and the running procedure's at the back. Exits from loops and procedures travel upwards as
 * Flow values, errors and WScript.Quit as C++ exceptions. ExecuteGuarded applies On Error Resume
 * Next, and what it lets through ends in Run. Run must set the stack base and budgets before
 * anything is evaluated, because blocks and expressions check them.
 */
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
#include "script_operators.h"
#include "text_conversion.h"

namespace tavrel::script {
namespace {

// Makes the key under which variables and procedures are stored, so names match without regard to
// case. The lambda takes unsigned char because std::tolower is undefined for negative values,
// which bytes above 127 would give as plain char.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A whole number taken by a built-in (WScript.Quit and Sleep, an argument's index, Err.Raise):
// a Double is rounded as VBScript rounds.
bool WholeOf(const Value& value, long long& whole) {
    Number number;
    if (!ToNumber(value, number)) {
        return false;
    }
    // An OperatorError from ToWhole is not caught here; it leaves the built-in and becomes a
    // runtime error in ExecuteGuarded. False only means that the value is no number.
    whole = ToWhole(number).whole;
    return true;
}

// A literal, also with a sign: compared with it, text is read as a number.
bool IsConstant(const Expression& expression) {
    // So -5 is a constant, while Not 5 and -"5" are not. A string literal without a sign is one,
    // through the last line.
    if (expression.kind == Expression::Kind::Unary && expression.text != "not") {
        return expression.left->kind == Expression::Kind::Literal &&
               expression.left->literal != LiteralKind::String;
    }
    return expression.kind == Expression::Kind::Literal;
}

// Timer: seconds since local midnight, to hundredths.
double SecondsSinceMidnight() {
    // Seconds and milliseconds come from this one reading of the clock; two readings could
    // straddle a second and make the result jump.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    // At 01:02:03.456 this is 3723 * 100 + 45 = 372345, which returns 3723.45. The last digit of
    // the milliseconds is cut off, not rounded.
    const long long hundredths =
        ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 100 + milliseconds / 10;
    return static_cast<double>(hundredths) / 100.0;
}

// The size of the calling thread's stack, as far as the script may use it.
std::size_t StackSize() {
    constexpr std::size_t kFallback = std::size_t{2} << 20;
    // The cap keeps the budgets in Run bounded however large a stack the system reports: with 128
    // MiB, calls stop at 64 MiB and expressions at 96 MiB.
    constexpr std::size_t kLargest = std::size_t{128} << 20;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return kFallback;
    }
    void* address = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &address, &size) == 0 && size > 0;
    // Releases what pthread_getattr_np set up. It has to come after the size is read and before
    // either way of returning.
    pthread_attr_destroy(&attributes);
    return known ? std::min(size, kLargest) : kFallback;
}

// Procedure calls deeper than this are refused whatever the stack allows.
constexpr std::size_t kMaxCallDepth = 10000;

}  // namespace

Interpreter::Interpreter(HostContext context) : m_context(std::move(context)) {}

// Starts with fresh frames and procedures and returns the exit code: 0 at the normal end, 1 after
// an error that no handler took, or the code given to WScript.Quit. The script block must outlive
// the run, because m_procedures holds plain pointers to its statements.
int Interpreter::Run(const Block& script) {
    m_frames.clear();
    m_frames.push_back(std::make_unique<Frame>());
    m_procedures.clear();
    for (const StatementPtr& statement : script) {
        if (statement->kind == Statement::Kind::Procedure) {
            // Only statements at the top level are registered. A later procedure replaces an
            // earlier one of the same name.
            m_procedures[Lower(statement->variable)] = statement.get();  // usable from anywhere
        }
    }
    // Stack use is measured from this frame, so everything that checks the stack has to be called
    // from within Run.
    m_stackBase = static_cast<const char*>(__builtin_frame_address(0));
    // Procedure calls may use half of the stack, so that the deepest call still has room for its
    // expressions; those stop at three quarters, leaving room for the objects they call.
    const std::size_t stack = StackSize();
    // With a stack of 8 MiB, calls are refused beyond 4 MiB and expressions beyond 6 MiB. The call
    // limit has to stay the lower one.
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
    }
    // Objects go before their modules may be unloaded.
    m_frames.clear();
    return code;
}

// The distance from Run's frame to this one, in bytes; 0 if this frame does not lie below the
// base.
std::size_t Interpreter::StackUsed() const {
    // The stack grows down on every platform this host runs on.
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    return static_cast<std::size_t>(m_stackBase > here ? m_stackBase - here : 0);
}

// Turns runaway nesting into a script error before the real stack overflows, which could not be
// caught. ExecuteBlock and Evaluate both call it, so nested blocks and nested expressions are both
// covered.
void Interpreter::CheckExpressionStack() const {
    if (StackUsed() > m_expressionBudget) {
        throw HostError(28);
    }
}

// Stops at the first statement that does not end normally and hands its flow to the enclosing
// statement. Loops take the exit meant for them and pass the others on.
Interpreter::Flow Interpreter::ExecuteBlock(const Block& block) {
    CheckExpressionStack();
    for (const StatementPtr& statement : block) {
        const Flow flow = ExecuteGuarded(*statement);
        if (flow != Flow::Normal) {
            return flow;
        }
    }
    return Flow::Normal;
}

// Runs one statement and decides what becomes of an error in it. Two try blocks are needed: an
// exception thrown by a handler is not seen by the other handlers of the same try, so the inner
// block converts bad_alloc and OperatorError to RuntimeError, and the outer one treats them like
// the rest.
Interpreter::Flow Interpreter::ExecuteGuarded(const Statement& statement) {
    try {
        try {
            return Execute(statement);
        } catch (const std::bad_alloc&) {
            throw HostError(7);
        } catch (const OperatorError& error) {
            throw HostError(error.number);
        }
    } catch (RuntimeError& error) {
        if (error.position.line == 0) {
            error.position = statement.position;
        }
        // The frames of the procedures the error left are gone: this is the handler that
        // applies where the statement runs.
        if (!CurrentFrame().resumeNext) {
            // The error passes to the enclosing statement and finally to the caller's. If only the
            // caller has On Error Resume Next, the rest of the procedure is skipped and the script
            // goes on after the call.
            throw;
        }
        // An error inside a block is absorbed by the statement that raised it, so the block
        // continues. An error in the condition of an If or Do, or in the bounds of a For, skips
        // the whole statement.
        m_err = error;  // and go on with the next statement
        return Flow::Normal;
    }
}

Interpreter::Flow Interpreter::Execute(const Statement& statement) {
    switch (statement.kind) {
        case Statement::Kind::OptionExplicit:
            // Takes effect when the statement is executed, like the others; from then on
            // undeclared names are errors.
            m_explicit = true;
            return Flow::Normal;
        case Statement::Kind::Procedure:  // defined before the script runs
            return Flow::Normal;
        case Statement::Kind::Dim:
            for (const std::string& name : statement.names) {
                // One frame means that the script's top level is running. Inside a procedure, a
                // local variable may share its name with a procedure and hides it there.
                if (m_frames.size() == 1 && FindProcedure(name) != nullptr) {
                    throw HostError(1041, name);
                }
                // emplace leaves an existing entry as it is and reports it. That also catches
                // names already in the frame as a parameter, as the function's result or through
                // an earlier assignment.
                if (!CurrentFrame().variables.emplace(Lower(name), Variable{}).second) {
                    throw HostError(1041, name);
                }
            }
            return Flow::Normal;
        case Statement::Kind::OnErrorResumeNext:
            // The switch belongs to the current frame, so it ends with the procedure and does not
            // reach the procedures called from it.
            CurrentFrame().resumeNext = true;
            m_err = RuntimeError{};
            return Flow::Normal;
        case Statement::Kind::OnErrorGoto0:
            // The last error stays readable in Err; only the handler is switched off.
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
                // Conditions are tried in order and the first true one ends the search, so later
                // conditions are not evaluated. conditions[i] belongs to branches[i].
                if (Truth(Evaluate(*statement.conditions[i]), Describe(*statement.conditions[i]))) {
                    return ExecuteBlock(statement.branches[i]);
                }
            }
            return ExecuteBlock(statement.elseBlock);
        case Statement::Kind::Call:
            if (statement.target->kind == Expression::Kind::Member) {
                // The result is dropped. The true tells EvaluateMember that the last member is
                // called as a statement, with the statement's arguments instead of those in the
                // expression.
                EvaluateMember(*statement.target, true, statement.arguments);
                return Flow::Normal;
            }
            // A Function may be called this way too; its result is discarded. Built-in functions
            // are not looked up here, so their names end in the error below.
            if (const Statement* procedure = FindProcedure(statement.target->text)) {
                CallProcedure(*procedure, statement.arguments);
                return Flow::Normal;
            }
            throw HostError(13, statement.target->text);  // as VBScript reports an unknown Sub
    }
    return Flow::Normal;
}

// testAtEnd puts the test after the body, which then runs at least once. Exit Do ends here, while
// Exit For and an exit from the procedure are passed on to the enclosing statement.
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
    // A Do without a condition runs until an Exit or an error ends it.
    if (statement.conditions.empty()) {
        return true;
    }
    const Expression& condition = *statement.conditions.front();
    // While goes on when the condition is true, Until when it is false: with untilCondition set, a
    // true condition gives true != true, so the loop stops.
    return Truth(Evaluate(condition), Describe(condition)) != statement.untilCondition;
}

// Builds the new frame completely before pushing it, because the arguments must see the caller's
// variables. The frame is popped when the call ends, and a Function's result is taken out of it
// just before.
Value Interpreter::CallProcedure(const Statement& procedure,
                                 const std::vector<ExpressionPtr>& arguments) {
    const std::string& name = procedure.variable;
    // names holds the parameters, and there are no optional ones: the counts must match.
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
            // FindVariable already follows an alias, so a variable handed on through several calls
            // is reached in one step. A name that is no variable, such as a function without
            // arguments, gives nullptr and is evaluated below.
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
        // Created in advance so that assigning to the function's name finds this variable. Without
        // it, AssignedVariable would refuse the name as that of a procedure. If the body never
        // assigns it, the result is Empty.
        frame->variables[Lower(name)] = Variable{};  // the result
    }
    // m_frames also counts the script's own frame, so at most 9999 calls can be nested. The check
    // comes before the push, so a refused call leaves the frames unchanged.
    if (StackUsed() > m_callBudget || m_frames.size() >= kMaxCallDepth) {
        throw HostError(28, name);
    }
    m_frames.push_back(std::move(frame));
    // The destructor also runs when an error or WScript.Quit leaves the body. Without it, the
    // caller's statement would look up its handler and variables in the wrong frame.
    struct Leave {
        std::vector<std::unique_ptr<Frame>>& frames;
        ~Leave() { frames.pop_back(); }  // releasing the procedure's objects
    } leave{m_frames};
    // Exit Sub and Exit Function have done their work once the block has stopped, so the flow is
    // not passed to the caller.
    ExecuteBlock(procedure.body);
    if (!procedure.isFunction) {
        return Value();
    }
    // The value is moved into the return value before leave is destroyed and pops the frame that
    // holds it.
    return std::move(CurrentFrame().variables[Lower(name)].value);
}

// Decides conditions and CBool: Null counts as false, the words true and false are read in any
// case, and anything else must convert to a number, where all but 0 is true. detail names the
// expression in the error message.
bool Interpreter::Truth(const Value& value, const std::string& detail) {
    if (value.Type() == VT_NULL) {
        return false;
    }
    if (value.IsText()) {
        const std::string lower = Lower(com::Utf8FromUtf16(value.TextView()));
        if (lower == "true" || lower == "false") {
            return lower == "true";
        }
    }
    Number number;
    if (!ToNumber(value, number)) {
        throw HostError(13, detail);
    }
    return number.AsDouble() != 0;
}

// The value is computed before the owner of the target, so the right-hand side takes effect first.
// Set requires an object and stores it as it is; a plain assignment stores an object's default
// value instead.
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
        // Members of WScript and Err cannot be assigned. If the script has its own variable of
        // that name, IsBuiltinObject is false and the variable's object is used.
        if (owner.kind == Expression::Kind::Name && IsBuiltinObject(owner.text)) {
            throw HostError(438, Describe(target));
        }
        const Value object = Evaluate(owner);
        if (object.Object() == nullptr) {
            throw HostError(424, Describe(owner));
        }
        // Set and plain assignment call different accessors of the property, by reference and by
        // value.
        CallObject(object.Object(), target,
                   statement.isSet ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, {}, &value);
        return;
    }
    if (IsBuiltinObject(target.text) && FindVariable(target.text) == nullptr) {
        throw HostError(501, target.text);
    }
    // Looks the variable up only after the value is known, so a failing right-hand side does not
    // create it.
    AssignedVariable(target.text).value = std::move(value);
}

// Start, limit and step are evaluated once, in this order, before the first pass; changing
// variables used in them inside the body has no effect on the number of passes. Exit For ends
// here, other exits are passed on.
Interpreter::Flow Interpreter::RunFor(const Statement& statement) {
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
    // The sign of the step fixes the direction for the whole loop. A step of 0 counts as upwards,
    // so such a loop goes on until the body changes the counter or exits.
    const bool upwards =
        BinaryOperation(">=", step, Value::Integer(0), false, false).Variant().boolVal !=
        VARIANT_FALSE;
    // The pointer is kept while the body runs, and the body may add variables to the same frame,
    // so the variable table must not move its entries on insertion.
    Variable* variable = &AssignedVariable(statement.variable);
    // For i = 1 To 4 Step 2 runs the body with 1 and 3, sets i to 5 and stops. For i = 3 To 1
    // without a step sets i to 3 and never enters the body.
    while (true) {
        // The counter is set before the test, so that it ends one step past the limit.
        variable->value = counter;
        const Value past = BinaryOperation(upwards ? ">" : "<", counter, limit, false, false);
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
            // Adds to the variable, not to the local counter: if the body sets i to 10, a step of
            // 1 goes on with 11. Catching the error here lets the message name the loop variable.
            counter = BinaryOperation("+", variable->value, step, false, false);
        } catch (const OperatorError& error) {
            throw HostError(error.number, statement.variable);
        }
        if (!counter.IsNumeric()) {
            throw HostError(13, statement.variable);  // text that the body put there
        }
    }
}

// Returns the variable itself, or for a parameter passed by reference the caller's variable behind
// it. The frames of callers in between are not searched, so a procedure cannot see their locals by
// name. At the top level both entries are the same frame.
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

// Finds the variable to write to, or creates it in the current frame. The existing variable has to
// be tried first: inside a function, its own name is the result variable and must not run into the
// procedure check below.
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

// A variable called wscript or err hides the built-in object, so the answer can differ from one
// procedure to another.
bool Interpreter::IsBuiltinObject(const std::string& name) {
    const std::string lower = Lower(name);
    return (lower == "wscript" || lower == "err") && FindVariable(name) == nullptr;
}

// Gives the text for error messages. Arguments are left out: a.b(1).c becomes a.b.c. A base that
// is neither a name nor a string adds nothing, so (x + y).c becomes .c, and x + y alone gives
// empty text, for which Report prints no detail.
std::string Interpreter::Describe(const Expression& expression) const {
    // o.b.c: the members from the last back to the object, then the other way round.
    std::vector<const std::string*> members;
    const Expression* base = &expression;
    for (; base->kind == Expression::Kind::Member; base = base->object.get()) {
        members.push_back(&base->text);
    }
    std::string text;
    if (base->kind == Expression::Kind::Name) {
        text = base->text;
    } else if (base->kind == Expression::Kind::Literal && base->literal == LiteralKind::String) {
        text = "\"" + base->text + "\"";
    }
    for (auto member = members.rbegin(); member != members.rend(); ++member) {
        text += "." + **member;
    }
    return text;
}

// Each level of nesting passes through here and checks the stack first. An object is returned as
// an object; callers that need a plain value ask DefaultValue for it.
Value Interpreter::Evaluate(const Expression& expression) {
    CheckExpressionStack();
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
                    return Value::Whole(expression.integer);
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
            // The parentheses do not change the value, but because the node is not a Name,
            // CallProcedure and PrepareArguments do not pass the variable inside by reference.
            return Evaluate(*expression.left);
        case Expression::Kind::Unary:
            return EvaluateUnary(expression);
        case Expression::Kind::Binary:
            return EvaluateBinary(expression);
    }
    return Value();
}

// The order of the lookups decides which meaning wins: variable, procedure, Timer, Err, WScript,
// built-in function, undeclared name. A script can therefore hide a built-in with a variable or
// procedure of its own.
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
        return Value::Long(m_err.number);  // Err's default property is Number
    }
    if (name == "wscript") {
        throw HostError(438, expression.text);
    }
    // Keep this list in step with CallFunction: a name that is listed here but has no branch there
    // is treated as TypeName.
    static const char* const kFunctions[] = {
        "createobject", "cstr",  "clng",  "cint",     "cdbl",    "cbool",  "hex",
        "len",          "ucase", "lcase", "isobject", "isempty", "isnull", "typename"};
    for (const char* function : kFunctions) {
        if (name == function) {
            return CallFunction(expression);
        }
    }
    // A call of something unknown is an error with or without Option Explicit, with a number of
    // its own. Reading an undeclared name does not create the variable.
    if (m_explicit || expression.hasArguments) {
        throw expression.hasArguments ? HostError(13, expression.text)
                                      : HostError(500, expression.text);
    }
    return Value();  // an undeclared variable is Empty
}

// Expects a name from the list in EvaluateName. The argument is evaluated once, and the branches
// convert it only as needed: IsObject, IsEmpty, IsNull and TypeName look at the raw value, the
// others go through plain, which replaces objects and refuses Null.
Value Interpreter::CallFunction(const Expression& expression) {
    const std::string name = Lower(expression.text);
    const auto& arguments = expression.arguments;
    // CreateObject takes a second, ignored argument (the server name) as the platform's does.
    if (arguments.empty() || arguments.size() > (name == "createobject" ? 2u : 1u)) {
        throw HostError(450, expression.text);
    }
    Value argument = Evaluate(*arguments[0]);
    // The argument as a plain value: an object's default value; Null is refused.
    const auto plain = [&]() {
        Value value =
            argument.IsObject() ? DefaultValue(argument, Describe(*arguments[0])) : argument;
        if (value.Type() == VT_NULL) {
            throw HostError(94, expression.text);
        }
        return value;
    };
    const auto text = [&](bool alphaBool) {
        std::u16string result;
        if (!TextOf(plain(), alphaBool, result)) {
            throw HostError(13, expression.text);
        }
        return result;
    };
    const auto whole = [&]() {
        Number result;
        if (!ToNumber(plain(), result)) {
            throw HostError(13, expression.text);
        }
        // Caught here rather than in ExecuteGuarded so that the message can name the function.
        try {
            return ToWhole(result);
        } catch (const OperatorError& error) {
            throw HostError(error.number, expression.text);
        }
    };
    if (name == "createobject") {
        const std::string progId = com::Utf8FromUtf16(text(false));
        IDispatch* object = nullptr;
        std::string explanation;
        const HRESULT hr = m_context.createObject(progId, &object, explanation);
        // Success without an object counts as a failure as well. It gets E_NOINTERFACE because
        // Report prints an HRESULT, and the explanation kept in source, only when hresult is a
        // failure or otherwise not S_OK.
        if (FAILED(hr) || object == nullptr) {
            RuntimeError error = HostError(429, progId);
            error.hresult = FAILED(hr) ? hr : E_NOINTERFACE;
            error.source = explanation;
            throw error;
        }
        // The reference obtained from createObject is not released here; it goes into the Value.
        return Value::AdoptObject(object);
    }
    if (name == "cstr") {
        return Value::Text(text(true));
    }
    if (name == "clng" || name == "cint") {
        const Number n = whole();
        if (name == "cint") {
            // The range of a 16-bit Integer: CInt(-32768) passes, CInt(40000) stops here.
            if (n.whole < -32768 || n.whole > 32767) {
                throw HostError(6, expression.text);
            }
            return Value::Integer(static_cast<SHORT>(n.whole));
        }
        return Value::Long(static_cast<LONG>(n.whole));
    }
    if (name == "cdbl") {
        Number n;
        if (!ToNumber(plain(), n)) {
            throw HostError(13, expression.text);
        }
        return Value::Double(n.AsDouble());
    }
    if (name == "cbool") {
        // plain has already refused Null, so the rule in Truth that Null is false does not apply
        // to CBool.
        return Value::Boolean(Truth(plain(), expression.text));
    }
    if (name == "hex") {
        const Number n = whole();
        char digits[24];
        // Negative numbers are shown in two's complement at the width of their type: -1 as an
        // Integer gives FFFF, otherwise FFFFFFFF. The casts cut off the sign extension, which
        // would print 16 digits. The buffer has room for those too.
        if (n.whole >= 0) {
            std::snprintf(digits, sizeof digits, "%llX", n.whole);
        } else if (n.kind == Number::Kind::Integer) {
            std::snprintf(digits, sizeof digits, "%X",
                          static_cast<unsigned>(static_cast<std::uint16_t>(n.whole)));
        } else {
            std::snprintf(digits, sizeof digits, "%X",
                          static_cast<unsigned>(static_cast<std::uint32_t>(n.whole)));
        }
        return Value::Text(digits);
    }
    if (name == "len") {
        // Counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as two.
        return Value::Long(static_cast<LONG>(text(true).size()));
    }
    if (name == "ucase" || name == "lcase") {
        std::u16string result = text(true);
        // Only the letters A to Z change case; accented and other letters stay as they are.
        for (char16_t& c : result) {
            if (name == "ucase" && c >= u'a' && c <= u'z') {
                c = static_cast<char16_t>(c - u'a' + u'A');
            } else if (name == "lcase" && c >= u'A' && c <= u'Z') {
                c = static_cast<char16_t>(c - u'A' + u'a');
            }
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
        // Subtypes that only objects give.
        case VT_UI1:
            return Value::Text("Byte");
        case VT_R4:
            return Value::Text("Single");
        case VT_CY:
            return Value::Text("Currency");
        case VT_DATE:
            return Value::Text("Date");
        default:
            break;
    }
    // Has to be tested before asking for type information, since Nothing has no object to ask.
    if (argument.IsNothing()) {
        return Value::Text("Nothing");
    }
    if (IDispatch* object = argument.Object()) {
        ITypeInfo* info = nullptr;
        // The object may name its own type. If it has no type information or no name there, the
        // result is the general word Object.
        if (SUCCEEDED(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)) && info != nullptr) {
            BSTR typeName = nullptr;
            const HRESULT hr =
                info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr);
            // The type information is finished with once the name is read. The name is a string of
            // its own that belongs to the caller, so it is copied into the result and then freed.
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

// Evaluates o.b.c from left to right: the base first, then one call for each link on the object
// the previous link gave. Members of WScript and Err are answered by the host itself, and next
// records how many links that used up.
Value Interpreter::EvaluateMember(const Expression& member, bool asStatement,
                                  const std::vector<ExpressionPtr>& arguments) {
    // o.b.c nests o.b inside o.b.c: walk the chain from its object outwards, without recursion.
    std::vector<const Expression*> chain;
    const Expression* base = &member;
    for (; base->kind == Expression::Kind::Member; base = base->object.get()) {
        chain.push_back(base);
    }
    std::reverse(chain.begin(), chain.end());
    // The last member takes the arguments it is called with (a statement's own).
    const auto argumentsOf = [&](std::size_t i) -> const std::vector<ExpressionPtr>& {
        return i + 1 == chain.size() ? arguments : chain[i]->arguments;
    };
    Value current;
    std::size_t next = 0;
    if (base->kind == Expression::Kind::Name && IsBuiltinObject(base->text)) {
        const bool wscript = Lower(base->text) == "wscript";
        // Of the members of WScript, only Arguments may be followed by a further one, and it must
        // stand without arguments of its own.
        if (wscript && chain.size() > 1) {
            // WScript.Arguments.Count / .Item(i)
            const std::string what = Lower(chain[1]->text);
            const auto& given = argumentsOf(1);
            if (Lower(chain[0]->text) != "arguments" || !chain[0]->arguments.empty()) {
                throw HostError(438, Describe(*chain[1]));
            }
            if (what == "count" && given.empty()) {
                current = Value::Long(static_cast<LONG>(m_context.arguments.size()));
            } else if (what == "item" && given.size() == 1) {
                // Passes the link Arguments with the index given to Item, so
                // WScript.Arguments.Item(0) and WScript.Arguments(0) take the same path and the
                // same range check.
                current = WScriptMember(*chain[0], given);
            } else {
                throw HostError(438, Describe(*chain[1]));
            }
            next = 2;
        } else {
            current = wscript ? WScriptMember(*chain[0], argumentsOf(0))
                              : ErrMember(*chain[0], argumentsOf(0));
            next = 1;
        }
    } else {
        current = Evaluate(*base);
    }
    for (; next < chain.size(); ++next) {
        const Expression& link = *chain[next];
        // Nothing and plain values end here as well, for example in Err.Number.x. The message
        // names the part before the dot, which is what failed to be an object.
        if (current.Object() == nullptr) {
            throw HostError(424, Describe(*link.object));
        }
        const bool last = next + 1 == chain.size();
        // A link whose value is used may be a property or a method, and the script does not say
        // which, so both flags are set. Only the last link of a statement is purely a method call.
        const WORD flags =
            last && asStatement ? DISPATCH_METHOD : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
        // The result gets a variable of its own because current has to keep the object alive until
        // the call on it has returned.
        Value result = CallObject(current.Object(), link, flags, argumentsOf(next));
        current = std::move(result);
    }
    return current;
}

// Builds the argument array for Invoke together with the references that CallObject writes back
// afterwards. Arguments are evaluated in the order in which they are written.
Interpreter::Arguments Interpreter::PrepareArguments(const std::vector<ExpressionPtr>& arguments,
                                                     const Value* assigned) {
    const std::size_t count = arguments.size() + (assigned != nullptr ? 1 : 0);
    Arguments prepared(count);
    // rgvarg holds the arguments last first, after the value a property is set to.
    const auto slot = [&](std::size_t i) -> VARIANT& {
        return prepared.passed[count - 1 - i - (assigned != nullptr ? 1 : 0)];
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Expression& argument = *arguments[i];
        // A variable is passed by reference, as the platform's script engines pass it: the
        // object sees a copy, and what it leaves there is the variable's value afterwards.
        Variable* variable = nullptr;
        if (argument.kind == Expression::Kind::Name && !argument.hasArguments) {
            variable = FindVariable(argument.text);
        }
        if (variable == nullptr) {
            slot(i) = Evaluate(argument).ToVariant();
            continue;
        }
        // Allocated separately because pvarVal points at copy: the address must stay the same when
        // the list of references grows and when prepared is handed to the caller.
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

// Calls one member by name: finds its id, prepares the arguments, invokes it, writes variables
// back and turns a failure into a RuntimeError. assigned is the value for a property being set, or
// null for a call or a read.
Value Interpreter::CallObject(IDispatch* object, const Expression& member, WORD flags,
                              const std::vector<ExpressionPtr>& arguments, const Value* assigned) {
    std::u16string wide = com::Utf16FromUtf8(member.text);
    // Points into wide, which therefore has to stay alive and unchanged until the lookup is done.
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    // The lookup comes before the arguments are evaluated, so an unknown member fails without
    // running any functions among its arguments.
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        throw ObjectError(hr, Describe(member));
    }
    Arguments prepared = PrepareArguments(arguments, assigned);
    // IDispatch expects the new value of a property as a named argument with this id. Calls and
    // reads pass no named arguments.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params = {prepared.passed.empty() ? nullptr : prepared.passed.data(),
                         assigned != nullptr ? &putId : nullptr,
                         static_cast<UINT>(prepared.passed.size()), assigned != nullptr ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    // Zeroed because its fields are read after the call and the object may fill in only some of
    // them.
    EXCEPINFO exception{};
    UINT argumentError = 0;
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                        assigned != nullptr ? nullptr : &result, &exception, &argumentError);
    // Done before the result is checked, so changes made by a call that then failed also reach the
    // variables. If one variable was passed twice, the copy of the later argument wins.
    for (const auto& reference : prepared.references) {
        reference->variable->value = Value::Adopt(reference->copy);
    }
    std::string exceptionText;
    if (hr == DISP_E_EXCEPTION) {
        // The object may put off filling in the texts until they are asked for, so this has to run
        // before any field is read.
        if (exception.pfnDeferredFillIn != nullptr) {
            exception.pfnDeferredFillIn(&exception);
        }
        if (exception.bstrDescription != nullptr) {
            exceptionText = Utf8(exception.bstrDescription);
        }
        // An object may report its error without an scode; the general exception code then stands
        // in for it.
        const HRESULT raised = exception.scode != S_OK ? exception.scode : hr;
        // The caller of Invoke owns these strings. The description has been copied by now, and
        // freeing a null string does nothing.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        RuntimeError error = ObjectError(raised, Describe(member));
        // The object's own words replace the general text for the code, but only if it gave any.
        if (!exceptionText.empty()) {
            error.description = exceptionText;
        }
        throw error;
    }
    if (FAILED(hr)) {
        VariantClear(&result);
        throw ObjectError(hr, Describe(member));
    }
    return Value::Adopt(result);
}

// Reads the default property without arguments. Whatever the reason for a failure, it is reported
// as a missing member, because no exception details are requested. A default value that is itself
// an object is refused and not followed further.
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

// Handles the members of WScript, whether used as a statement or as a value. A name that is not
// known ends in the error at the bottom.
Value Interpreter::WScriptMember(const Expression& member,
                                 const std::vector<ExpressionPtr>& arguments) {
    const std::string name = Lower(member.text);
    if (name == "echo") {
        // The line is put together before anything is written, so an error in a later argument
        // prints nothing at all. Without arguments, an empty line is printed.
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
        // Makes the line visible at once, also when the script sleeps next or an object it calls
        // writes output of its own.
        m_context.out->flush();
        return Value();
    }
    if (name == "sleep" || name == "quit") {
        // Sleep needs exactly one argument. Quit may go without, and whole then stays 0 as the
        // exit code.
        if (arguments.size() > 1 || (name == "sleep" && arguments.empty())) {
            throw HostError(450, "WScript." + member.text);
        }
        long long whole = 0;
        if (!arguments.empty() && !WholeOf(Evaluate(*arguments[0]), whole)) {
            throw HostError(13, "WScript." + member.text);
        }
        if (name == "quit") {
            // ExecuteGuarded has no handler for this type, so On Error Resume Next cannot hold it
            // up. It unwinds the procedures and their frames on its way to Run.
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
        long long index = 0;
        if (!WholeOf(Evaluate(*arguments[0]), index)) {
            throw HostError(13, "WScript.Arguments");
        }
        // With two arguments, 0 and 1 are valid and 2 is refused. The sign is tested first,
        // because the cast would turn a negative index into a huge one.
        if (index < 0 || static_cast<std::size_t>(index) >= m_context.arguments.size()) {
            throw HostError(9, "WScript.Arguments");
        }
        return Value::Text(m_context.arguments[static_cast<std::size_t>(index)]);
    }
    if (name == "scriptname" || name == "scriptfullname") {
        const std::string& path = m_context.scriptPath;
        // For /tmp/a.vbs this gives a.vbs. Without a slash, find_last_of returns npos, and npos +
        // 1 wraps round to 0, so the whole path is kept.
        return Value::Text(name == "scriptname" ? path.substr(path.find_last_of('/') + 1) : path);
    }
    throw HostError(438, "WScript." + member.text);
}

// Each branch also tests the number of arguments, so Err.Number(1) ends in the same error as an
// unknown member.
Value Interpreter::ErrMember(const Expression& member,
                             const std::vector<ExpressionPtr>& arguments) {
    const std::string name = Lower(member.text);
    if (name == "clear" && arguments.empty()) {
        m_err = RuntimeError{};
        return Value();
    }
    if (name == "number" && arguments.empty()) {
        return Value::Long(m_err.number);
    }
    if (name == "description" && arguments.empty()) {
        return Value::Text(m_err.description);
    }
    if (name == "source" && arguments.empty()) {
        return Value::Text(m_err.source);
    }
    if (name == "raise" && !arguments.empty() && arguments.size() <= 3) {
        long long number = 0;
        if (!WholeOf(Evaluate(*arguments[0]), number)) {
            throw HostError(13, "Err.Raise");
        }
        // Begins with the fields HostError has for the number; a source and a description given in
        // the call then replace them.
        RuntimeError raised = HostError(static_cast<int>(number));
        raised.number = static_cast<LONG>(number);
        if (arguments.size() > 1) {
            TextOf(Evaluate(*arguments[1]), true, raised.source);
        }
        if (arguments.size() > 2) {
            TextOf(Evaluate(*arguments[2]), true, raised.description);
        }
        // Does not set m_err itself. ExecuteGuarded stores the error there if On Error Resume Next
        // is in force; otherwise it travels on like an error of the host.
        throw raised;
    }
    throw HostError(438, "Err." + member.text);
}

Value Interpreter::EvaluateUnary(const Expression& expression) {
    Value operand = Evaluate(*expression.left);
    // Operators work on plain values, so an object takes part through its default value.
    if (operand.IsObject()) {
        operand = DefaultValue(operand, Describe(*expression.left));
    }
    try {
        return UnaryOperation(expression.text, operand);
    } catch (const OperatorError& error) {
        // Translated here, where the operand is still known; ExecuteGuarded could report only the
        // number.
        throw HostError(error.number, Describe(*expression.left));
    }
}

Value Interpreter::EvaluateBinary(const Expression& expression) {
    // a + b + c nests a + b inside: take the chain of operators from its first operand on,
    // without recursion, so that its length is bounded by memory and not by the stack.
    std::vector<const Expression*> chain;
    const Expression* first = &expression;
    // For a + b * c - d the chain holds - and then +, and first ends at a. The loop below runs it
    // backwards: it adds b * c, which Evaluate computes as an operand of its own, and then
    // subtracts d.
    for (; first->kind == Expression::Kind::Binary; first = first->left.get()) {
        chain.push_back(first);
    }
    Value result = Evaluate(*first);
    for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
        const Expression& operation = **node;
        // The right operand is evaluated whatever the left one is, so And and Or do not stop early
        // and functions in both operands run.
        Value right = Evaluate(*operation.right);
        if (result.IsObject()) {
            result = DefaultValue(result, Describe(*operation.left));
        }
        if (right.IsObject()) {
            right = DefaultValue(right, Describe(*operation.right));
        }
        try {
            // Whether an operand is a literal can be seen only in the syntax tree, not in its
            // value, so it is passed along for comparisons of text with numbers.
            result = BinaryOperation(operation.text, std::move(result), right,
                                     IsConstant(*operation.left), IsConstant(*operation.right));
        } catch (const OperatorError& error) {
            // Names the operand at fault if the operator knows it. Otherwise the whole operation
            // is described, which gives empty text, so Report leaves the detail out.
            const std::string detail =
                error.operand == OperatorError::Operand::Left    ? Describe(*operation.left)
                : error.operand == OperatorError::Operand::Right ? Describe(*operation.right)
                                                                 : Describe(operation);
            throw HostError(error.number, detail);
        }
    }
    return result;
}

// Writes one line for an error that ended the script, beginning for example with a.vbs(3, 5):
// runtime error 13. The detail follows in quotes if there is one.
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
    // The source is printed only next to an HRESULT, as for a failed CreateObject, where it holds
    // the explanation. One given to Err.Raise does not appear unless the error also carries an
    // HRESULT.
    if (!error.source.empty() && error.hresult != S_OK) {
        err << " (" << error.source << ")";
    }
    err << "\n";
}

}  // namespace tavrel::script
