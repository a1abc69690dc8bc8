// Runs a parsed script. Objects are reached only through IDispatch: every member call is a
// GetIDsOfNames for its name followed by Invoke, as the platform's script hosts do.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "script_errors.h"
#include "script_syntax.h"
#include "script_value.h"

namespace tavrel::script {

// Creates an object by ProgID for CreateObject: S_OK with an IDispatch reference, or an error
// HRESULT and an explanation.
using ObjectFactory =
    std::function<HRESULT(const std::string& progId, IDispatch** object, std::string& explanation)>;

struct HostContext {
    std::string scriptPath;
    std::vector<std::string> arguments;  // WScript.Arguments
    std::ostream* out;                   // WScript.Echo
    std::ostream* err;                   // reports of unhandled errors
    ObjectFactory createObject;
};

class Interpreter {
  public:
    explicit Interpreter(HostContext context);

    // Runs the script; returns the exit code: WScript.Quit's, 0 at the end, 1 after an unhandled
    // runtime error (reported on the error stream with the line and the HRESULT's meaning).
    int Run(const Block& script);

  private:
    struct Variable {
        Value value;
        Variable* alias = nullptr;  // a parameter passed by reference: the caller's variable
    };
    // The variables of the script (the first frame) or of a running procedure, and the error
    // handling that applies there.
    struct Frame {
        std::map<std::string, Variable> variables;  // by lower-case name
        bool resumeNext = false;
    };
    // How a statement ends: normally, or by an Exit that the enclosing construct takes.
    enum class Flow { Normal, ExitDo, ExitFor, ExitProcedure };
    // A variable passed to an object by reference: the copy the object sees.
    struct Reference {
        Reference() { VariantInit(&copy); }
        ~Reference() { VariantClear(&copy); }
        Reference(const Reference&) = delete;
        Reference& operator=(const Reference&) = delete;
        Variable* variable = nullptr;
        VARIANT copy;
    };
    // The arguments of an object's call as rgvarg holds them; cleared when the call is over.
    struct Arguments {
        explicit Arguments(std::size_t count) : passed(count) {
            for (VARIANT& argument : passed) {
                VariantInit(&argument);
            }
        }
        ~Arguments() {
            for (VARIANT& argument : passed) {
                VariantClear(&argument);
            }
        }
        Arguments(const Arguments&) = delete;
        Arguments& operator=(const Arguments&) = delete;
        Arguments(Arguments&& other) noexcept
            : passed(std::move(other.passed)), references(std::move(other.references)) {}
        Arguments& operator=(Arguments&&) = delete;
        std::vector<VARIANT> passed;
        std::vector<std::unique_ptr<Reference>> references;
    };

    Flow ExecuteBlock(const Block& block);
    Flow ExecuteGuarded(const Statement& statement);
    Flow Execute(const Statement& statement);
    void Assign(const Statement& statement);
    Flow RunFor(const Statement& statement);
    Flow RunDo(const Statement& statement);
    bool DoContinues(const Statement& statement);
    Value CallProcedure(const Statement& procedure, const std::vector<ExpressionPtr>& arguments);
    bool Truth(const Value& value, const std::string& detail);

    Value Evaluate(const Expression& expression);
    Value EvaluateName(const Expression& expression);
    Value EvaluateMember(const Expression& expression, bool asStatement,
                         const std::vector<ExpressionPtr>& arguments);
    Value CallFunction(const Expression& expression);
    Value EvaluateBinary(const Expression& expression);
    Value EvaluateUnary(const Expression& expression);

    // Calls `member` (its name; its description only for errors) on `object`.
    Value CallObject(IDispatch* object, const Expression& member, WORD flags,
                     const std::vector<ExpressionPtr>& arguments, const Value* assigned = nullptr);
    Value DefaultValue(const Value& value, const std::string& detail);
    Arguments PrepareArguments(const std::vector<ExpressionPtr>& arguments, const Value* assigned);
    Value WScriptMember(const Expression& member, const std::vector<ExpressionPtr>& arguments);
    Value ErrMember(const Expression& member, const std::vector<ExpressionPtr>& arguments);

    Variable* FindVariable(const std::string& name);
    // The variable an assignment writes: an existing one, or a new one where it is assigned.
    Variable& AssignedVariable(const std::string& name);
    const Statement* FindProcedure(const std::string& name) const;
    Frame& CurrentFrame() { return *m_frames.back(); }
    bool IsBuiltinObject(const std::string& name);
    std::string Describe(const Expression& expression) const;
    void Report(const RuntimeError& error) const;
    std::size_t StackUsed() const;
    // Throws "Out of stack space" when the expressions and blocks being run use too much of it.
    void CheckExpressionStack() const;

    HostContext m_context;
    std::vector<std::unique_ptr<Frame>> m_frames;          // the script's, then each call's
    std::map<std::string, const Statement*> m_procedures;  // by lower-case name
    bool m_explicit = false;
    RuntimeError m_err;  // the Err object
    // Procedure calls, and expressions and blocks, stop with "Out of stack space" before they use
    // more of the stack than their budget.
    const char* m_stackBase = nullptr;
    std::size_t m_callBudget = 0;
    std::size_t m_expressionBudget = 0;
};

}  // namespace tavrel::script
