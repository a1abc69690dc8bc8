// The instances of a script's classes: their variables, and their procedures and properties
// called through IDispatch or the native call like any object's members.
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "script_conversions.h"
#include "script_host_objects_factory.h"
#include "script_interpreter.h"
#include "script_names.h"
#include "script_native_object.h"
#include "script_syntax.h"

namespace tavrel::script {

class ClassInstance final : public NativeObject {
  public:
    ClassInstance(Interpreter& interpreter, const ClassStatement& definition)
        : m_interpreter(interpreter), m_alive(interpreter.m_alive), m_definition(definition) {
        DISPID next = 1;
        for (const auto& field : definition.fields) {
            const std::string name = Lower(field.variable.name);
            m_fields[name] = Interpreter::Variable{};
            if (field.isPublic) {
                m_ids[name] = next;
                m_members[next++] = {name, nullptr};
            }
        }
        for (const auto& procedure : definition.procedures) {
            const std::string name = Lower(procedure->name);
            m_procedures[name].push_back(procedure.get());
            if (procedure->isDefault) {
                m_defaultName = name;
            }
            if (procedure->isPublic && m_ids.count(name) == 0) {
                m_ids[name] = next;
                m_members[next++] = {name, nullptr};
            }
        }
    }

    ~ClassInstance() override {
        // Class_Terminate, while the script still runs.
        if (!*m_alive || m_terminated) {
            return;
        }
        m_dying = true;
        try {
            RunEvent("class_terminate");
        } catch (...) {
            // An error in Class_Terminate ends nothing: the object is going anyway.
        }
    }

    void Initialize() { RunEvent("class_initialize"); }

    // In its destructor: no reference to it may be handed out any more.
    bool Dying() const { return m_dying; }

    std::string TypeName() const override { return m_definition.name; }

    DISPID Find(std::string_view name) const override {
        const auto found = m_ids.find(Lower(name));
        return found == m_ids.end() ? DISPID_UNKNOWN : found->second;
    }

    Value Call(DISPID id, WORD flags, std::vector<Value>& arguments) override {
        const std::string name = MemberName(id);
        if (name.empty()) {
            throw HostError(438, m_definition.name);
        }
        const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        if (const auto field = m_fields.find(name); field != m_fields.end()) {
            return FieldCall(field->second.value, name, put, arguments);
        }
        const ProcedureStatement* chosen = Chosen(name, flags);
        if (chosen == nullptr) {
            throw HostError(put ? 440 : 438, m_definition.name + "." + name);
        }
        if (arguments.size() != chosen->parameters.size()) {
            throw HostError(450, chosen->name);
        }
        auto frame = std::make_unique<Interpreter::Frame>();
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            frame->variables[Lower(chosen->parameters[i].name)].value = std::move(arguments[i]);
        }
        return Run(*chosen, std::move(frame));
    }

    // The procedure a call from the script runs, when it takes `count` arguments; nullptr for a
    // field, an unknown member or another count (Call reports those, or finds the default member
    // of what a property gives).
    const ProcedureStatement* Method(DISPID id, WORD flags, std::size_t count) const {
        const std::string name = MemberName(id);
        if (name.empty() || m_fields.count(name) != 0) {
            return nullptr;
        }
        const ProcedureStatement* chosen = Chosen(name, flags);
        return chosen != nullptr && chosen->parameters.size() == count ? chosen : nullptr;
    }

    // Runs one of its procedures in `frame`, which holds the parameters.
    Value Run(const ProcedureStatement& procedure, std::unique_ptr<Interpreter::Frame> frame) {
        AddRef();  // Me lives while its procedure runs
        struct Keep {
            ClassInstance* self;
            ~Keep() { self->Release(); }
        } keep{this};
        return m_interpreter.RunProcedure(procedure, std::move(frame), this);
    }

    Interpreter::Variable* Field(const std::string& lowerName) {
        const auto found = m_fields.find(lowerName);
        return found == m_fields.end() ? nullptr : &found->second;
    }

    const ProcedureStatement* Procedure(const std::string& lowerName) const {
        const auto found = m_procedures.find(lowerName);
        if (found == m_procedures.end()) {
            return nullptr;
        }
        for (const ProcedureStatement* procedure : found->second) {
            if (procedure->role != ProcedureStatement::Role::PropertyLet &&
                procedure->role != ProcedureStatement::Role::PropertySet) {
                return procedure;
            }
        }
        return nullptr;
    }

    void InitializeFields() {
        for (const auto& field : m_definition.fields) {
            if (field.variable.isArray) {
                m_fields[Lower(field.variable.name)].value =
                    m_interpreter.ArrayOfDeclared(field.variable);
            }
        }
    }

  private:
    // The lower-case name of a public member, empty for none.
    std::string MemberName(DISPID id) const {
        if (id == DISPID_VALUE) {
            return m_defaultName;
        }
        const auto found = m_members.find(id);
        return found == m_members.end() ? std::string() : found->second.first;
    }

    // The procedure of that name for a get or a call, or for a Let or Set.
    const ProcedureStatement* Chosen(const std::string& name, WORD flags) const {
        const auto procedures = m_procedures.find(name);
        if (procedures == m_procedures.end()) {
            return nullptr;
        }
        using Role = ProcedureStatement::Role;
        const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        const ProcedureStatement* chosen = nullptr;
        for (const ProcedureStatement* procedure : procedures->second) {
            const Role role = procedure->role;
            if (put) {
                if (role == Role::PropertyLet &&
                    (chosen == nullptr || (flags & DISPATCH_PROPERTYPUT))) {
                    chosen = procedure;
                } else if (role == Role::PropertySet &&
                           (chosen == nullptr || (flags & DISPATCH_PROPERTYPUTREF))) {
                    chosen = procedure;
                }
            } else if (role != Role::PropertyLet && role != Role::PropertySet) {
                chosen = procedure;
            }
        }
        return chosen;
    }

    Value FieldCall(Value& field, const std::string& name, bool put,
                    std::vector<Value>& arguments) {
        if (arguments.size() == (put ? 1u : 0u)) {
            if (put) {
                field = std::move(arguments.back());
                return Value();
            }
            return field;
        }
        if (!field.IsArray()) {
            throw HostError(450, name);
        }
        // obj.list(i) [= x]: an element of the field's array.
        std::vector<long> indices;
        const std::size_t count = arguments.size() - (put ? 1 : 0);
        for (std::size_t i = 0; i < count; ++i) {
            long long index = 0;
            if (!ToWholeNumber(arguments[i], index)) {
                throw HostError(13, name);
            }
            indices.push_back(static_cast<long>(index));
        }
        Value* element = field.MutableArray().Element(indices);
        if (element == nullptr) {
            throw HostError(9, name);
        }
        if (put) {
            *element = std::move(arguments.back());
            return Value();
        }
        return *element;
    }

    void RunEvent(const std::string& lowerName) {
        const ProcedureStatement* event = Procedure(lowerName);
        if (event == nullptr || event->isFunction || !event->parameters.empty()) {
            return;
        }
        if (lowerName == "class_terminate") {
            m_terminated = true;
        }
        m_interpreter.RunProcedure(*event, std::make_unique<Interpreter::Frame>(), this);
    }

    Interpreter& m_interpreter;
    std::shared_ptr<bool> m_alive;
    const ClassStatement& m_definition;
    std::map<std::string, Interpreter::Variable> m_fields;  // by lower-case name
    std::map<std::string, std::vector<const ProcedureStatement*>> m_procedures;
    std::map<std::string, DISPID> m_ids;  // the public members
    std::map<DISPID, std::pair<std::string, const void*>> m_members;
    std::string m_defaultName;
    bool m_terminated = false;
    bool m_dying = false;
};

// GetRef's object: calling its default member calls the procedure.
class ProcedureReference final : public NativeObject {
  public:
    ProcedureReference(Interpreter& interpreter, const ProcedureStatement& procedure)
        : m_interpreter(interpreter), m_alive(interpreter.m_alive), m_procedure(procedure) {}
    std::string TypeName() const override { return "Object"; }
    Value Call(DISPID id, WORD, std::vector<Value>& arguments) override {
        if (id != DISPID_VALUE || !*m_alive) {
            throw HostError(438, m_procedure.name);
        }
        if (arguments.size() != m_procedure.parameters.size()) {
            throw HostError(450, m_procedure.name);
        }
        auto frame = std::make_unique<Interpreter::Frame>();
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            frame->variables[Lower(m_procedure.parameters[i].name)].value = std::move(arguments[i]);
        }
        return m_interpreter.RunProcedure(m_procedure, std::move(frame), nullptr);
    }

  private:
    Interpreter& m_interpreter;
    std::shared_ptr<bool> m_alive;
    const ProcedureStatement& m_procedure;
};

void Interpreter::Register(const Block& block) {
    for (const StatementPtr& statement : block) {
        if (statement->kind == Statement::Kind::Procedure) {
            const auto& procedure = statement->As<ProcedureStatement>();
            m_procedures[Lower(procedure.name)] = &procedure;  // usable from anywhere
        } else if (statement->kind == Statement::Kind::Class) {
            const auto& definition = statement->As<ClassStatement>();
            m_classes[Lower(definition.name)] = &definition;
        }
    }
}

Value Interpreter::EvaluateText(const NameExpression& call) {
    if (call.arguments.size() != 1) {
        throw HostError(450, call.name);
    }
    std::string text;
    if (!TextOf(Evaluate(*call.arguments[0]), true, text)) {
        throw HostError(13, call.name);
    }
    Block parsed;
    try {
        parsed = Parse("x = " + text);
    } catch (const SyntaxError& error) {
        throw CompilationError(error, call.name);
    }
    if (parsed.size() != 1 || parsed[0]->kind != Statement::Kind::Assign) {
        throw HostError(1002, call.name);
    }
    return Evaluate(*parsed[0]->As<AssignStatement>().value);
}

void Interpreter::ExecuteText(const std::string& name, const ArgumentList& arguments) {
    if (arguments.size() != 1) {
        throw HostError(450, name);
    }
    std::string text;
    if (!TextOf(Evaluate(*arguments[0]), true, text)) {
        throw HostError(13, name);
    }
    auto parsed = std::make_unique<Block>();
    try {
        *parsed = Parse(text);
    } catch (const SyntaxError& error) {
        throw CompilationError(error, name);
    }
    Register(*parsed);
    const Block& block = *parsed;
    m_executed.push_back(std::move(parsed));
    if (Lower(name) == "executeglobal" && m_frames.size() > 1) {
        ExecuteInScriptScope(block);
    } else {
        ExecuteBlock(block);  // Execute: in the scope it is called from
    }
}

// ExecuteGlobal in a procedure: its Dim, its assignments and its names are the script's, so the
// frames of the calls are set aside while it runs (the procedures it calls push their own). Its
// On Error starts as the caller's and ends with the text.
void Interpreter::ExecuteInScriptScope(const Block& block) {
    Frame& script = *m_frames.front();
    struct SetAside {
        SetAside(Interpreter& owner, Frame& script)
            : interpreter(owner), scriptFrame(script), resumeNext(script.resumeNext) {
            scriptFrame.resumeNext = interpreter.CurrentFrame().resumeNext;
            calls.assign(std::make_move_iterator(interpreter.m_frames.begin() + 1),
                         std::make_move_iterator(interpreter.m_frames.end()));
            interpreter.m_frames.resize(1);
            interpreter.m_framesSetAside += calls.size();
        }
        ~SetAside() {
            interpreter.m_framesSetAside -= calls.size();
            interpreter.m_frames.insert(interpreter.m_frames.end(),
                                        std::make_move_iterator(calls.begin()),
                                        std::make_move_iterator(calls.end()));
            scriptFrame.resumeNext = resumeNext;
        }
        SetAside(const SetAside&) = delete;
        SetAside& operator=(const SetAside&) = delete;
        Interpreter& interpreter;
        Frame& scriptFrame;
        bool resumeNext;
        std::vector<std::unique_ptr<Frame>> calls;
    } aside(*this, script);
    ExecuteBlock(block);
}

Value Interpreter::ReferenceTo(const NameExpression& call) {
    if (call.arguments.size() != 1) {
        throw HostError(450, call.name);
    }
    std::string text;
    if (!TextOf(Evaluate(*call.arguments[0]), true, text)) {
        throw HostError(13, call.name);
    }
    const auto found = m_procedures.find(Lower(text));
    if (found == m_procedures.end()) {
        throw HostError(5, call.name);
    }
    return ValueOfNative(new ProcedureReference(*this, *found->second));
}

Interpreter::~Interpreter() {
    *m_alive = false;
}

Value Interpreter::NewInstance(const NewExpression& expression) {
    const auto found = m_classes.find(Lower(expression.className));
    if (found == m_classes.end()) {
        if (Lower(expression.className) == "regexp") {
            return ValueOfNative(CreateHostObject("VBScript.RegExp"));  // the language's own class
        }
        throw HostError(506, expression.className);
    }
    auto* instance = new ClassInstance(*this, *found->second);
    Value value = ValueOfNative(instance);
    instance->InitializeFields();
    instance->Initialize();
    return value;
}

Value Interpreter::CurrentInstance(const MeExpression&) {
    ClassInstance* instance = CurrentFrame().instance;
    if (instance == nullptr) {
        throw HostError(424, "Me");
    }
    // Class_Terminate of an object that is being released: a reference kept from here would
    // outlive it. Its fields and procedures are still reached by name.
    if (instance->Dying()) {
        throw HostError(91, "Me");
    }
    instance->AddRef();
    return Value::AdoptObject(instance);
}

const ProcedureStatement* Interpreter::InstanceMethod(NativeObject& object, DISPID id, WORD flags,
                                                      std::size_t count) {
    const auto* instance = dynamic_cast<const ClassInstance*>(&object);
    return instance != nullptr ? instance->Method(id, flags, count) : nullptr;
}

Value Interpreter::RunInstanceMethod(NativeObject& object, const ProcedureStatement& method,
                                     std::unique_ptr<Frame> frame) {
    return static_cast<ClassInstance&>(object).Run(method, std::move(frame));
}

Interpreter::Variable* Interpreter::InstanceField(ClassInstance& instance,
                                                  const std::string& lowerName) {
    return instance.Field(lowerName);
}

const ProcedureStatement* Interpreter::InstanceProcedure(const ClassInstance& instance,
                                                         const std::string& lowerName) {
    return instance.Procedure(lowerName);
}

}  // namespace tavrel::script
