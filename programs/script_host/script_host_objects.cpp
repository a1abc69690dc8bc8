// The Err object: one table of its members. (WScript is an object of its own: script_wscript.cpp.)
#include <chrono>
#include <thread>

#include "script_conversions.h"
#include "script_dispatch.h"
#include "script_interpreter.h"
#include "script_names.h"

namespace tavrel::script {

bool Interpreter::IsHostObject(const std::string& name) {
    const std::string lower = Lower(name);
    return lower == "err" && FindVariable(name) == nullptr;
}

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
        {"err", "helpfile", &Interpreter::ErrHelpFile},
        {"err", "helpcontext", &Interpreter::ErrHelpContext},
    };
    for (const auto& entry : kMembers) {
        if (object == entry.object && member == entry.member) {
            return entry.call;
        }
    }
    return nullptr;
}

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

Value Interpreter::ErrHelpFile(const MemberExpression& member, const ArgumentList& arguments) {
    if (!arguments.empty()) {
        throw HostError(438, "Err." + member.name);
    }
    return Value::Text(m_err.helpFile);
}

Value Interpreter::ErrHelpContext(const MemberExpression& member, const ArgumentList& arguments) {
    if (!arguments.empty()) {
        throw HostError(438, "Err." + member.name);
    }
    return Value::Long(m_err.helpContext);
}

// Err.Raise number[, source[, description[, helpfile[, helpcontext]]]]: what is left out is
// the number's own (its text, the script's source).
Value Interpreter::ErrRaise(const MemberExpression& member, const ArgumentList& arguments) {
    if (arguments.empty() || arguments.size() > 5) {
        throw HostError(438, "Err." + member.name);
    }
    long long number = 0;
    if (!ToWholeNumber(Evaluate(*arguments[0]), number)) {
        throw HostError(13, "Err.Raise");
    }
    if (number < -2147483648LL || number > 2147483647LL || number == 0) {
        throw HostError(5, "Err.Raise");
    }
    RuntimeError raised = HostError(static_cast<int>(number));
    raised.number = static_cast<LONG>(number);
    const auto given = [&](std::size_t i) {
        return i < arguments.size() &&
               !(arguments[i]->kind == Expression::Kind::Literal &&
                 arguments[i]->As<LiteralExpression>().type == LiteralExpression::Type::Missing);
    };
    if (given(1)) {
        TextOf(Evaluate(*arguments[1]), true, raised.source);
    }
    if (given(2)) {
        TextOf(Evaluate(*arguments[2]), true, raised.description);
    }
    if (given(3)) {
        TextOf(Evaluate(*arguments[3]), true, raised.helpFile);
    }
    if (given(4)) {
        long long context = 0;
        if (!ToWholeNumber(Evaluate(*arguments[4]), context)) {
            throw HostError(13, "Err.Raise");
        }
        raised.helpContext = static_cast<LONG>(context);
    }
    throw raised;
}

}  // namespace tavrel::script
