// The host's own objects, WScript and Err: one table of their members.
#include <chrono>
#include <thread>

#include "script_conversions.h"
#include "script_dispatch.h"
#include "script_interpreter.h"
#include "script_names.h"

namespace tavrel::script {

bool Interpreter::IsHostObject(const std::string& name) {
    const std::string lower = Lower(name);
    return (lower == "wscript" || lower == "err") && FindVariable(name) == nullptr;
}

Interpreter::HostMember Interpreter::FindHostMember(const std::string& object,
                                                    const std::string& member) {
    static const struct {
        const char* object;  // in lower case, as `object` and `member` are
        const char* member;
        HostMember call;
    } kMembers[] = {
        {"wscript", "echo", &Interpreter::Echo},
        {"wscript", "sleep", &Interpreter::Sleep},
        {"wscript", "quit", &Interpreter::Quit},
        {"wscript", "arguments", &Interpreter::Argument},
        {"wscript", "item", &Interpreter::Argument},  // as WScript.Arguments has always answered
        {"wscript", "scriptname", &Interpreter::ScriptName},
        {"wscript", "scriptfullname", &Interpreter::ScriptFullName},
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

Value Interpreter::HostObjectMembers(const std::string& object,
                                     const std::vector<const MemberExpression*>& chain,
                                     const ArgumentList& lastArguments, std::size_t& taken) {
    const bool wscript = Lower(object) == "wscript";
    const auto argumentsOf = [&](std::size_t i) -> const ArgumentList& {
        return i + 1 == chain.size() ? lastArguments : chain[i]->arguments;
    };
    if (wscript && chain.size() > 1) {
        // WScript.Arguments.Count / .Item(i)
        const std::string what = Lower(chain[1]->name);
        const ArgumentList& given = argumentsOf(1);
        if (Lower(chain[0]->name) != "arguments" || !chain[0]->arguments.empty()) {
            throw HostError(438, Describe(*chain[1]));
        }
        taken = 2;
        if (what == "count" && given.empty()) {
            return Value::Long(static_cast<LONG>(m_context.arguments.size()));
        }
        if (what == "item" && given.size() == 1) {
            return Argument(*chain[0], given);
        }
        throw HostError(438, Describe(*chain[1]));
    }
    taken = 1;
    const MemberExpression& member = *chain[0];
    const HostMember call = FindHostMember(wscript ? "wscript" : "err", Lower(member.name));
    if (call == nullptr) {
        throw HostError(438, (wscript ? "WScript." : "Err.") + member.name);
    }
    return (this->*call)(member, argumentsOf(0));
}

Value Interpreter::Echo(const MemberExpression&, const ArgumentList& arguments) {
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

Value Interpreter::Sleep(const MemberExpression& member, const ArgumentList& arguments) {
    if (arguments.size() != 1) {
        throw HostError(450, "WScript." + member.name);
    }
    long long milliseconds = 0;
    if (!ToWholeNumber(Evaluate(*arguments[0]), milliseconds)) {
        throw HostError(13, "WScript." + member.name);
    }
    if (milliseconds < 0 || milliseconds > 2147483647LL) {
        throw HostError(5, "WScript.Sleep");
    }
    if (m_sleep) {
        m_sleep(milliseconds);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    return Value();
}

Value Interpreter::Quit(const MemberExpression& member, const ArgumentList& arguments) {
    if (arguments.size() > 1) {
        throw HostError(450, "WScript." + member.name);
    }
    long long code = 0;
    if (!arguments.empty() && !ToWholeNumber(Evaluate(*arguments[0]), code)) {
        throw HostError(13, "WScript." + member.name);
    }
    throw QuitRequest{static_cast<int>(code)};
}

Value Interpreter::Argument(const MemberExpression&, const ArgumentList& arguments) {
    if (arguments.size() != 1) {
        throw HostError(450, "WScript.Arguments");
    }
    long long index = 0;
    if (!ToWholeNumber(Evaluate(*arguments[0]), index)) {
        throw HostError(13, "WScript.Arguments");
    }
    if (index < 0 || static_cast<std::size_t>(index) >= m_context.arguments.size()) {
        throw HostError(9, "WScript.Arguments");
    }
    return Value::Text(m_context.arguments[static_cast<std::size_t>(index)]);
}

Value Interpreter::ScriptName(const MemberExpression&, const ArgumentList&) {
    const std::string& path = m_context.scriptPath;
    return Value::Text(path.substr(path.find_last_of('/') + 1));
}

Value Interpreter::ScriptFullName(const MemberExpression&, const ArgumentList&) {
    return Value::Text(m_context.scriptPath);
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

// Err.Raise number[, source[, description]]
Value Interpreter::ErrRaise(const MemberExpression& member, const ArgumentList& arguments) {
    if (arguments.empty() || arguments.size() > 3) {
        throw HostError(438, "Err." + member.name);
    }
    long long number = 0;
    if (!ToWholeNumber(Evaluate(*arguments[0]), number)) {
        throw HostError(13, "Err.Raise");
    }
    RuntimeError raised = HostError(static_cast<int>(number));
    raised.number = static_cast<LONG>(number);
    if (arguments.size() > 1) {
        TextOf(Evaluate(*arguments[1]), true, raised.source);
    }
    if (arguments.size() > 2) {
        TextOf(Evaluate(*arguments[2]), true, raised.description);
    }
    throw raised;
}

}  // namespace tavrel::script
