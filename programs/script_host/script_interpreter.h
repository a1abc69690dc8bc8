// Runs a parsed script. Objects are reached only through IDispatch: every member call is a
// GetIDsOfNames for its name followed by Invoke, as the platform's script hosts do.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "script_builtins.h"
#include "script_errors.h"
#include "script_syntax.h"
#include "script_value.h"

namespace tavrel::script {

struct HostContext {
    std::string scriptPath;
    std::vector<std::string> arguments;  // WScript.Arguments
    std::ostream* out;                   // WScript.Echo
    std::ostream* err;                   // reports of unhandled errors
    ObjectFactory createObject;
    std::istream* in = nullptr;  // WScript.StdIn; standard input when null
    // Scripting.FileSystemObject and WScript.Shell: off for scripts the host does not trust.
    bool systemAccess = true;
    // MsgBox and InputBox ask the user; off, they answer as Enter would, without a word.
    bool userDialogs = false;
};

class ClassInstance;
class NativeObject;

class Interpreter {
  public:
    explicit Interpreter(HostContext context);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Runs the script; returns the exit code: WScript.Quit's, 0 at the end, 1 after an unhandled
    // runtime error (reported on the error stream with the line and the HRESULT's meaning).
    int Run(const Block& script);

    // Ends a run after this many steps (statements and block entries, so every round of a loop
    // counts) with exit code 1 and a report; 0, the default, sets no limit. For hosts that run
    // scripts they do not trust to end.
    void LimitSteps(std::size_t steps) { m_stepLimit = steps; }
    // What WScript.Sleep does with its milliseconds; by default the thread sleeps.
    void SetSleep(std::function<void(long long milliseconds)> sleep) { m_sleep = std::move(sleep); }

  private:
    struct Variable {
        Value value;
        Variable* alias = nullptr;  // a parameter passed by reference: the caller's variable
        bool constant = false;      // Const: assignments are refused
    };
    // The variables of the script (the first frame) or of a running procedure, and the error
    // handling that applies there.
    struct Frame {
        std::map<std::string, Variable> variables;  // by lower-case name
        bool resumeNext = false;
        std::vector<Value> withObjects;     // the With blocks running here, innermost last
        ClassInstance* instance = nullptr;  // the object a class's procedure runs on
    };
    // Array elements passed by reference: the copies their parameters name, written back into
    // the arrays when the call is over (also when it fails).
    class ElementsPassed {
      public:
        ElementsPassed() = default;
        ElementsPassed(const ElementsPassed&) = delete;
        ElementsPassed& operator=(const ElementsPassed&) = delete;
        ~ElementsPassed() {
            for (Passed& passed : m_passed) {
                try {
                    // The procedure may have resized or replaced the array meanwhile.
                    if (passed.array->value.IsArray()) {
                        if (Value* element =
                                passed.array->value.MutableArray().Element(passed.indices)) {
                            *element = std::move(passed.copy.value);
                        }
                    }
                } catch (...) {
                    // Out of memory copying a shared array: the element keeps its value.
                }
            }
        }

        // The variable that a parameter aliases for a(i, j) of the array in `array`.
        Variable& Add(Variable& array, std::vector<long> indices, Value value) {
            m_passed.push_back({&array, std::move(indices), Variable{std::move(value)}});
            return m_passed.back().copy;
        }

      private:
        struct Passed {
            Variable* array;
            std::vector<long> indices;
            Variable copy;
        };
        std::list<Passed> m_passed;  // the copies stay where the parameters point
    };
    // How a statement ends: normally, or by an Exit that the enclosing construct takes.
    enum class Flow { Normal, ExitDo, ExitFor, ExitProcedure };
    struct Reference;
    struct PreparedArguments;
    // A member of WScript or Err.
    using HostMember = Value (Interpreter::*)(const MemberExpression& member,
                                              const ArgumentList& arguments);

    // Statements (script_interpreter.cpp).
    Flow ExecuteBlock(const Block& block);
    Flow ExecuteGuarded(const Statement& statement);
    Flow Execute(const Statement& statement);
    void Declare(const DimStatement& statement);
    void Assign(const AssignStatement& statement);
    void RunCall(const CallStatement& statement);
    Flow RunIf(const IfStatement& statement);
    Flow RunFor(const ForStatement& statement);
    Flow RunDo(const DoStatement& statement);
    bool DoContinues(const DoStatement& statement);
    Value CallProcedure(const ProcedureStatement& procedure, const ArgumentList& arguments);
    // The frame of a call to `procedure` (a script's or a class's) with its parameters: a
    // variable or an array element given alone goes by reference unless the parameter is ByVal,
    // anything else (also a name in parentheses) by value; `assigned` is a Property Let's value.
    std::unique_ptr<Frame> BindArguments(const ProcedureStatement& procedure,
                                         const ArgumentList& arguments, const Value* assigned,
                                         ElementsPassed& elements);
    // Runs a procedure in `frame`, which holds its parameters.
    Value RunProcedure(const ProcedureStatement& procedure, std::unique_ptr<Frame> frame,
                       ClassInstance* instance);

    // Classes (script_classes.cpp).
    friend class ClassInstance;
    friend class ProcedureReference;
    // Eval, Execute, ExecuteGlobal and GetRef (script_classes.cpp): text run as the script's own.
    Value EvaluateText(const NameExpression& call);
    void ExecuteText(const std::string& name, const ArgumentList& arguments);
    void ExecuteInScriptScope(const Block& block);
    Value ReferenceTo(const NameExpression& call);
    void Register(const Block& block);
    Value NewInstance(const NewExpression& expression);
    Value CurrentInstance(const MeExpression& expression);
    static Variable* InstanceField(ClassInstance& instance, const std::string& lowerName);
    // The procedure that a call on a script's object runs with `count` arguments, or nullptr
    // (another object, a field, or no such procedure), and running it.
    static const ProcedureStatement* InstanceMethod(NativeObject& object, DISPID id, WORD flags,
                                                    std::size_t count);
    static Value RunInstanceMethod(NativeObject& object, const ProcedureStatement& method,
                                   std::unique_ptr<Frame> frame);
    static const ProcedureStatement* InstanceProcedure(const ClassInstance& instance,
                                                       const std::string& lowerName);
    // What a condition makes of its value; a type mismatch names the condition.
    bool Truth(const Value& value, const Expression& condition);

    // Const, ReDim, Erase, Select Case, For Each and With (script_statements.cpp).
    void DeclareConstants(const ConstStatement& statement);
    void Redimension(const ReDimStatement& statement);
    void Erase(const EraseStatement& statement);
    Flow RunSelect(const SelectStatement& statement);
    Flow RunForEach(const ForEachStatement& statement);
    Flow RunWith(const WithStatement& statement);
    // One round of a For Each body with `element` in the loop's variable; false to stop.
    bool ForEachRound(const ForEachStatement& statement, Value element, Flow& flow);

    // Arrays (script_arrays.cpp).
    std::vector<ScriptArray::Bounds> BoundsOf(const ArgumentList& bounds);
    std::vector<long> IndicesOf(const ArgumentList& indices, const std::string& name);
    // The element a(i, j) names; error 9 outside the bounds.
    Value& ElementOf(Value& array, const NameExpression& name);
    Value ArrayOfDeclared(const DeclaredVariable& declared);

    // Expressions (script_evaluation.cpp).
    Value Evaluate(const Expression& expression);
    Value EvaluateName(const NameExpression& name);
    Value EvaluateMember(const MemberExpression& member, bool asStatement,
                         const ArgumentList& arguments);
    Value EvaluateBinary(const BinaryExpression& expression);
    Value EvaluateUnary(const UnaryExpression& expression);
    Value EvaluateIndex(const IndexExpression& index);
    Value CallFunction(const BuiltinFunction& function, const NameExpression& call,
                       const ArgumentList& arguments);

    // Objects (script_object_calls.cpp): calls `member` (by its name) on `object`.
    Value CallObject(IDispatch* object, const MemberExpression& member, WORD flags,
                     const ArgumentList& arguments, const Value* assigned = nullptr);
    // The same on a member by its DISPID (DISPID_VALUE: the default member, d("key")).
    Value InvokeObject(IDispatch* object, DISPID id, const std::string& described, WORD flags,
                       const ArgumentList& arguments, const Value* assigned = nullptr);
    // The same, with the text for an error made only when there is one.
    Value InvokeObject(IDispatch* object, DISPID id, const std::function<std::string()>& describe,
                       WORD flags, const ArgumentList& arguments, const Value* assigned);
    PreparedArguments PrepareArguments(const ArgumentList& arguments, const Value* assigned);

    // WScript and Err (script_host_objects.cpp).
    bool IsHostObject(const std::string& name);
    // The start of a chain on WScript or Err: its value, and how many members of `chain` it took.
    Value HostObjectMembers(const std::string& object,
                            const std::vector<const MemberExpression*>& chain,
                            const ArgumentList& lastArguments, std::size_t& taken);
    static HostMember FindHostMember(const std::string& object, const std::string& member);
    Value ErrClear(const MemberExpression& member, const ArgumentList& arguments);
    Value ErrNumber(const MemberExpression& member, const ArgumentList& arguments);
    Value ErrDescription(const MemberExpression& member, const ArgumentList& arguments);
    Value ErrSource(const MemberExpression& member, const ArgumentList& arguments);
    Value ErrRaise(const MemberExpression& member, const ArgumentList& arguments);
    Value ErrHelpFile(const MemberExpression& member, const ArgumentList& arguments);
    Value ErrHelpContext(const MemberExpression& member, const ArgumentList& arguments);

    Variable* FindVariable(const std::string& name);
    // The variable an assignment writes: an existing one, or a new one where it is assigned.
    Variable& AssignedVariable(const std::string& name);
    const ProcedureStatement* FindProcedure(const std::string& name) const;
    Frame& CurrentFrame() { return *m_frames.back(); }
    // Releases the innermost frame, or all of them (see the definition for the order).
    void PopFrame();
    void ReleaseFrames();
    void Report(const RuntimeError& error) const;
    std::size_t StackUsed() const;
    // Throws "Out of stack space" when the expressions and blocks being run use too much of it.
    void CheckExpressionStack() const;
    // Throws StepLimitReached when the run has taken all its steps.
    void CountStep();

    HostContext m_context;
    std::vector<std::unique_ptr<Frame>> m_frames;  // the script's, then each call's
    std::size_t m_framesSetAside = 0;  // calls whose frames an ExecuteGlobal keeps out of sight
    std::map<std::string, const ProcedureStatement*> m_procedures;  // by lower-case name
    std::map<std::string, const ClassStatement*> m_classes;         // by lower-case name
    std::vector<std::unique_ptr<Block>> m_executed;  // what Execute ran: its procedures live on
    // False once the interpreter is gone: an instance that outlives it runs no Class_Terminate.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_explicit = false;
    RuntimeError m_err;  // the Err object
    Value m_wscript;     // the WScript object
    // Procedure calls, and expressions and blocks, stop with "Out of stack space" before they use
    // more of the stack than their budget.
    const char* m_stackBase = nullptr;
    std::size_t m_callBudget = 0;
    std::size_t m_expressionBudget = 0;
    std::size_t m_stepLimit = 0;
    std::size_t m_steps = 0;
    std::function<void(long long milliseconds)> m_sleep;
};

}  // namespace tavrel::script
