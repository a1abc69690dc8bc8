// The Err object: one table of its members. (WScript is an object of its own: script_wscript.cpp.)
#include <chrono>
#include <thread>

#include "script_conversions.h"
#include "script_dispatch.h"
#include "script_interpreter.h"
#include "script_names.h"

namespace tavrel::script {

// A variable of the script called err hides the object, so the answer depends on the frames in
// force at the moment of the call.
bool Interpreter::IsHostObject(const std::string& name) {
    const std::string lower = Lower(name);
    return lower == "err" && FindVariable(name) == nullptr;
}

// Linear search on both names. The comparison is exact, so the caller must pass them in lower
// case, as HostObjectMembers does; nullptr means that the object has no such member.
Interpreter::HostMember Interpreter::FindHostMember(const std::string& object,
                                                    const std::string& member) {
    static const struct {
        const char* object;  // in lower case, as `object` and `member` are
        const char* member;
        HostMember call;
    } kMembers[] = {
        {"err", "clear", &Interpreter::ErrClear},
        {"err", "number", &Interpreter::ErrNumber},
        {"err", "description", &Interpreter::ErrDescription},
        {"err", "source", &Interpreter::ErrSource},
        {"err", "raise", &Interpreter::ErrRaise},
    };
    for (const auto& entry : kMembers) {
        if (object == entry.object && member == entry.member) {
            return entry.call;
        }
    }
    return nullptr;
}

// Handles the first link of the chain after the object and reports in taken how many links it used
// up, here one. The chain must hold at least one link. The last link takes lastArguments instead
// of the arguments stored in its node.
Value Interpreter::HostObjectMembers(const std::string& object,
                                     const std::vector<const MemberExpression*>& chain,
                                     const ArgumentList& lastArguments, std::size_t& taken) {
    const auto argumentsOf = [&](std::size_t i) -> const ArgumentList& {
        return i + 1 == chain.size() ? lastArguments : chain[i]->arguments;
    };
    taken = 1;
    const MemberExpression& member = *chain[0];
    const HostMember call = FindHostMember(Lower(object), Lower(member.name));
    if (call == nullptr) {
        throw HostError(438, "Err." + member.name);
    }
    return (this->*call)(member, argumentsOf(0));
}

Value Interpreter::ErrClear(const MemberExpression& member, const ArgumentList& arguments) {
    if (!arguments.empty()) {
        throw HostError(438, "Err." + member.name);
    }
    // A fresh RuntimeError replaces number, description and source together.
    m_err = RuntimeError{};
    return Value();
}

Value Interpreter::ErrNumber(const MemberExpression& member, const ArgumentList& arguments) {
    if (!arguments.empty()) {
        throw HostError(438, "Err." + member.name);
    }
    return Value::Long(m_err.number);
}

Value Interpreter::ErrDescription(const MemberExpression& member, const ArgumentList& arguments) {
    if (!arguments.empty()) {
        throw HostError(438, "Err." + member.name);
    }
    return Value::Text(m_err.description);
}

Value Interpreter::ErrSource(const MemberExpression& member, const ArgumentList& arguments) {
    if (!arguments.empty()) {
        throw HostError(438, "Err." + member.name);
    }
    return Value::Text(m_err.source);
}

// Err.Raise number[, source[, description]]
Value Interpreter::ErrRaise(const MemberExpression& member, const ArgumentList& arguments) {
    if (arguments.empty() || arguments.size() > 3) {
        throw HostError(438, "Err." + member.name);
    }
    long long number = 0;
    // Arguments are evaluated from left to right, and a number that cannot be converted stops the
    // call before source and description are evaluated.
    if (!ToWholeNumber(Evaluate(*arguments[0]), number)) {
        throw HostError(13, "Err.Raise");
    }
    // HostError supplies the fields for this number first; the optional arguments then overwrite
    // source and description, so Err.Raise 5 alone keeps what HostError filled in.
    RuntimeError raised = HostError(static_cast<int>(number));
    raised.number = static_cast<LONG>(number);
    if (arguments.size() > 1) {
        TextOf(Evaluate(*arguments[1]), true, raised.source);
    }
    if (arguments.size() > 2) {
        TextOf(Evaluate(*arguments[2]), true, raised.description);
    }
    // Thrown like other runtime errors; m_err is not touched here.
    throw raised;
}

}  // namespace tavrel::script
