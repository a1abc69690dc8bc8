#include "script_wscript.h"

#include <unistd.h>
#include <chrono>
#include <iostream>
#include <thread>

#include "script_conversions.h"
#include "script_dispatch.h"
#include "script_host_arguments.h"
#include "script_host_objects_factory.h"
#include "script_names.h"
#include "script_text_stream.h"
#include "text_conversion.h"

namespace tavrel::script {
namespace {

long long WholeOf(const Value& value, const char* member) {
    long long whole = 0;
    try {
        if (!ToWholeNumber(value.IsObject() ? DefaultValue(value, member) : value, whole)) {
            throw HostError(13, member);
        }
    } catch (const ValueError& error) {
        throw HostError(error.number, member);
    }
    return whole;
}

// WScript.Arguments, .Unnamed (the arguments that are no /name[:value]) and .Named.
class ArgumentList final : public NativeObject {
  public:
    enum class Kind { All, Unnamed, Named };
    ArgumentList(std::vector<std::string> arguments, Kind kind)
        : m_arguments(std::move(arguments)), m_kind(kind) {}

    std::string TypeName() const override {
        return m_kind == Kind::All     ? "IArguments2"
               : m_kind == Kind::Named ? "IWshNamed"
                                       : "IWshUnnamed";
    }

    DISPID Find(std::string_view name) const override {
        static const Member kMembers[] = {{"item", 0},     {"count", 1},   {"length", 2},
                                          {"named", 3},    {"unnamed", 4}, {"exists", 5},
                                          {"_newenum", -4}};
        const std::string lower = Lower(name);
        for (const Member& member : kMembers) {
            if (lower == member.name && (m_kind == Kind::All || member.id != 3) &&
                (m_kind == Kind::All || member.id != 4) &&
                (m_kind == Kind::Named || member.id != 5)) {
                return member.id;
            }
        }
        return DISPID_UNKNOWN;
    }

    Value Call(DISPID id, WORD, std::vector<Value>& arguments) override {
        switch (id) {
            case 0:
                CheckArgumentCount(arguments, 1, 1, "Item");
                return Item(arguments[0]);
            case 1:
            case 2:
                CheckArgumentCount(arguments, 0, 0, id == 1 ? "Count" : "Length");
                return Value::Long(static_cast<LONG>(Selected().size()));
            case 3:
            case 4: {
                CheckArgumentCount(arguments, 0, 0, id == 3 ? "Named" : "Unnamed");
                return ValueOfNative(
                    new ArgumentList(m_arguments, id == 3 ? Kind::Named : Kind::Unnamed));
            }
            case 5: {
                CheckArgumentCount(arguments, 1, 1, "Exists");
                std::string name;
                TextOf(arguments[0], true, name);
                return Value::Boolean(FindNamed(name) != nullptr);
            }
            case -4: {
                std::vector<Value> all;
                for (const std::string& argument : Selected()) {
                    all.push_back(Value::Text(m_kind == Kind::Named ? NameOf(argument) : argument));
                }
                return OneDimensional(std::move(all));
            }
            default:
                throw HostError(438);
        }
    }

  private:
    static bool IsNamed(const std::string& argument) {
        return argument.size() > 1 && argument[0] == '/' && argument[1] != '/';
    }
    static std::string NameOf(const std::string& argument) {
        return argument.substr(1, argument.find(':') == std::string::npos ? std::string::npos
                                                                          : argument.find(':') - 1);
    }

    std::vector<std::string> Selected() const {
        if (m_kind == Kind::All) {
            return m_arguments;
        }
        std::vector<std::string> selected;
        for (const std::string& argument : m_arguments) {
            if (IsNamed(argument) == (m_kind == Kind::Named)) {
                selected.push_back(argument);
            }
        }
        return selected;
    }

    const std::string* FindNamed(const std::string& name) const {
        for (const std::string& argument : m_arguments) {
            if (IsNamed(argument) && Lower(NameOf(argument)) == Lower(name)) {
                return &argument;
            }
        }
        return nullptr;
    }

    Value Item(const Value& which) {
        if (m_kind == Kind::Named) {
            std::string name;
            if (!TextOf(which, true, name)) {
                throw HostError(13, "Named");
            }
            const std::string* found = FindNamed(name);
            if (found == nullptr) {
                return Value();  // as Windows answers a name not given
            }
            const std::size_t colon = found->find(':');
            return colon == std::string::npos ? Value() : Value::Text(found->substr(colon + 1));
        }
        const std::vector<std::string> selected = Selected();
        const long long index = WholeOf(which, "Arguments");
        if (index < 0 || static_cast<std::size_t>(index) >= selected.size()) {
            throw HostError(9, "WScript.Arguments");
        }
        return Value::Text(selected[static_cast<std::size_t>(index)]);
    }

    std::vector<std::string> m_arguments;
    Kind m_kind;
};

enum : DISPID {
    kEcho = 1,
    kSleep,
    kQuit,
    kArguments,
    kScriptName,
    kScriptFullName,
    kName,
    kVersion,
    kFullName,
    kPath,
    kStdIn,
    kStdOut,
    kStdErr,
    kInteractive,
    kTimeout,
    kCreateObject,
    kGetObject,
    kBuildVersion,
    kDisconnectObject,
};

constexpr NativeObject::Member kMembers[] = {
    {"echo", kEcho},
    {"sleep", kSleep},
    {"quit", kQuit},
    {"arguments", kArguments},
    {"item", kArguments},  // as WScript.Item(i) has always answered
    {"scriptname", kScriptName},
    {"scriptfullname", kScriptFullName},
    {"name", kName},
    {"version", kVersion},
    {"fullname", kFullName},
    {"path", kPath},
    {"stdin", kStdIn},
    {"stdout", kStdOut},
    {"stderr", kStdErr},
    {"interactive", kInteractive},
    {"timeout", kTimeout},
    {"createobject", kCreateObject},
    {"getobject", kGetObject},
    {"buildversion", kBuildVersion},
    {"disconnectobject", kDisconnectObject},
};

class WScript final : public NativeObject {
  public:
    explicit WScript(WScriptSetting setting) : m_setting(std::move(setting)) {}

    std::string TypeName() const override { return "Object"; }

    Value Call(DISPID id, WORD flags, std::vector<Value>& arguments) override {
        const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
        switch (id) {
            case DISPID_VALUE:
            case kName:
                return Value::Text("Windows Script Host");
            case kEcho:
                *m_setting.out << EchoLine(arguments) << "\n";
                m_setting.out->flush();
                return Value();
            case kSleep: {
                CheckArgumentCount(arguments, 1, 1, "WScript.Sleep");
                const long long milliseconds = WholeOf(arguments[0], "WScript.Sleep");
                if (milliseconds < 0 || milliseconds > 2147483647LL) {
                    throw HostError(5, "WScript.Sleep");
                }
                if (*m_setting.sleep) {
                    (*m_setting.sleep)(milliseconds);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                }
                return Value();
            }
            case kQuit: {
                CheckArgumentCount(arguments, 0, 1, "WScript.Quit");
                const long long code = arguments.empty() || arguments[0].IsMissing()
                                           ? 0
                                           : WholeOf(arguments[0], "WScript.Quit");
                throw QuitRequest{static_cast<int>(code)};
            }
            case kArguments: {
                CheckArgumentCount(arguments, 0, 1, "WScript.Arguments");
                Value list =
                    ValueOfNative(new ArgumentList(*m_setting.arguments, ArgumentList::Kind::All));
                if (arguments.empty()) {
                    return list;
                }
                std::vector<Value> index = {arguments[0]};
                return AsNative(list.Object())->Call(DISPID_VALUE, DISPATCH_METHOD, index);
            }
            case kScriptName: {
                const std::string& path = m_setting.scriptPath;
                return Value::Text(path.substr(path.find_last_of('/') + 1));
            }
            case kScriptFullName:
                return Value::Text(FullPath());
            case kVersion:
                return Value::Text("5.8");
            case kBuildVersion:
                return Value::Long(16384);
            case kFullName:
                return Value::Text(HostPath());
            case kPath: {
                const std::string host = HostPath();
                return Value::Text(host.substr(0, host.find_last_of('/')));
            }
            case kStdIn:
                return Stream(m_stdIn, m_setting.in != nullptr ? m_setting.in : &std::cin, nullptr);
            case kStdOut:
                return Stream(m_stdOut, nullptr, m_setting.out);
            case kStdErr:
                return Stream(m_stdErr, nullptr, m_setting.err);
            case kInteractive:
                if (put) {
                    return Value();
                }
                return Value::Boolean(true);
            case kTimeout:
                if (put) {
                    m_timeout = WholeOf(arguments.back(), "WScript.Timeout");
                    return Value();
                }
                return Value::Long(static_cast<LONG>(m_timeout));
            case kCreateObject: {
                CheckArgumentCount(arguments, 1, 2, "WScript.CreateObject");
                std::string progId;
                if (!TextOf(arguments[0], true, progId)) {
                    throw HostError(13, "WScript.CreateObject");
                }
                IDispatch* object = nullptr;
                std::string explanation;
                const HRESULT hr = (*m_setting.createObject)(progId, &object, explanation);
                if (FAILED(hr) || object == nullptr) {
                    RuntimeError error = HostError(429, progId);
                    error.hresult = FAILED(hr) ? hr : E_NOINTERFACE;
                    error.explanation = explanation;
                    throw error;
                }
                return Value::AdoptObject(object);
            }
            case kGetObject: {
                std::string path;
                if (!arguments.empty() && !arguments[0].IsMissing() &&
                    !TextOf(arguments[0], true, path)) {
                    throw HostError(13, "WScript.GetObject");
                }
                ThrowGetObjectUnavailable(path, "WScript.GetObject");
            }
            case kDisconnectObject:
                return Value();
            default:
                throw HostError(438);
        }
    }

  protected:
    std::span<const Member> Members() const override { return kMembers; }

  private:
    std::string FullPath() const {
        const std::string& path = m_setting.scriptPath;
        if (!path.empty() && path[0] == '/') {
            return path;
        }
        char here[4096];
        return getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + path : path;
    }

    static std::string HostPath() {
        char path[4096];
        const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "tavrel-script";
    }

    Value Stream(Value& held, std::istream* in, std::ostream* out) {
        if (held.Type() == VT_EMPTY) {
            held = ValueOfNative(NewTextStream(in, out));
        }
        return held;
    }

    WScriptSetting m_setting;
    Value m_stdIn;
    Value m_stdOut;
    Value m_stdErr;
    long long m_timeout = 0;
};

}  // namespace

std::string EchoLine(const std::vector<Value>& values) {
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        Value value = values[i];
        if (value.IsObject()) {
            value = DefaultValue(value, "WScript.Echo");
        }
        std::string text;
        if (value.Type() != VT_EMPTY && !value.IsMissing() && !TextOf(value, false, text)) {
            throw HostError(13, "WScript.Echo");
        }
        line += (i == 0 ? "" : " ") + text;
    }
    return line;
}

NativeObject* NewWScript(WScriptSetting setting) {
    return new WScript(std::move(setting));
}

}  // namespace tavrel::script
