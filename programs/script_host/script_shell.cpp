// WScript.Shell: the current directory, the environment, %NAME% expansion, and programs started
// from a command line, no shell unless it names one: waited for or not (Run), or running with
// pipes on its streams (Exec).
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "script_child_pipes.h"
#include "script_child_process.h"
#include "script_command_line.h"
#include "script_conversions.h"
#include "script_host_arguments.h"
#include "script_host_objects_factory.h"
#include "script_names.h"
#include "script_text_stream.h"
#include "script_user_dialogs.h"

extern char** environ;

namespace tavrel::script {
namespace {

// %NAME% replaced by the variable's value; unknown names and lone % stay as they are.
std::string Expand(const std::string& text) {
    std::string result;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('%', at);
        const std::size_t close = open == std::string::npos ? open : text.find('%', open + 1);
        if (close == std::string::npos) {
            result += text.substr(at);
            break;
        }
        const std::string name = text.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value == nullptr) {
            result += text.substr(at, close - at);
            at = close;
            continue;
        }
        result += text.substr(at, open - at) + value;
        at = close + 1;
    }
    return result;
}

// The child of a command line, %NAME% expanded and split as Windows splits it; an error as
// Windows reports a program it cannot start.
std::unique_ptr<ChildProcess> StartCommand(const std::string& command,
                                           ChildProcess::Streams streams, const char* member) {
    const std::vector<std::string> argv = SplitCommandLine(Expand(command));
    if (argv.empty()) {
        throw HostError(5, member);
    }
    std::cout.flush();
    int error = 0;
    std::unique_ptr<ChildProcess> child = ChildProcess::Start(argv, streams, error);
    if (child != nullptr) {
        return child;
    }
    if (error == ENOENT || error == ENOTDIR) {
        RuntimeError notFound = ObjectError(static_cast<HRESULT>(0x80070002), command);
        notFound.description = "The system cannot find the file specified.";
        throw notFound;
    }
    if (error == EACCES || error == EPERM) {
        throw HostError(70, command);
    }
    RuntimeError failed = ObjectError(E_FAIL, command);
    failed.description = std::string("The program could not be started: ") + std::strerror(error);
    throw failed;
}

// The process environment (WshEnvironment).
class Environment final : public NativeObject {
  public:
    std::string TypeName() const override { return "IWshEnvironment"; }
    DISPID Find(std::string_view name) const override {
        const std::string lower = Lower(name);
        return lower == "item"                         ? 0
               : lower == "count" || lower == "length" ? 1
               : lower == "remove"                     ? 2
               : lower == "_newenum"                   ? -4
                                                       : DISPID_UNKNOWN;
    }
    Value Call(DISPID id, WORD flags, std::vector<Value>& arguments) override {
        switch (id) {
            case 0: {
                const std::string name = TextOfArgument<std::string>(arguments, 0, "Environment");
                if ((flags & DISPATCH_PROPERTYPUT) != 0) {
                    setenv(name.c_str(),
                           TextOfArgument<std::string>(arguments, 1, "Environment").c_str(), 1);
                    return Value();
                }
                const char* value = std::getenv(name.c_str());
                return Value::Text(value != nullptr ? value : "");
            }
            case 1: {
                LONG count = 0;
                for (char** entry = environ; *entry != nullptr; ++entry) {
                    ++count;
                }
                return Value::Long(count);
            }
            case 2:
                unsetenv(TextOfArgument<std::string>(arguments, 0, "Remove").c_str());
                return Value();
            case -4: {
                std::vector<Value> all;
                for (char** entry = environ; *entry != nullptr; ++entry) {
                    all.push_back(Value::Text(*entry));
                }
                return OneDimensional(std::move(all));
            }
            default:
                throw HostError(438);
        }
    }
};

// WshScriptExec: the running child, its three streams as TextStreams (the same objects each
// time), its status and exit code.
class Execution final : public NativeObject {
  public:
    explicit Execution(std::unique_ptr<ChildProcess> child) : m_child(std::move(child)) {
        m_outputs = std::make_shared<ChildOutputs>(m_child->TakeOutput(), m_child->TakeErrors());
        m_stdOut =
            ValueOfNative(NewTextStream(ChildOutputStream(m_outputs, ChildOutputs::kOutput)));
        m_stdErr =
            ValueOfNative(NewTextStream(ChildOutputStream(m_outputs, ChildOutputs::kErrors)));
        m_stdIn = ValueOfNative(NewTextStream(ChildInputStream(m_child->TakeInput())));
    }
    std::string TypeName() const override { return "IWshExec"; }
    Value Call(DISPID id, WORD, std::vector<Value>& arguments) override {
        switch (id) {
            case kStatus:
                CheckArgumentCount(arguments, 0, 0, "Status");
                // What the child wrote meanwhile is kept, so that a script polling Status
                // without reading never leaves the child waiting on a full pipe.
                m_outputs->Drain();
                return Value::Long(m_child->HasEnded() ? 1 : 0);  // WshFinished, WshRunning
            case kExitCode:
                m_child->HasEnded();
                return Value::Long(m_child->ExitCode());
            case kStdOut:
                return m_stdOut;
            case kStdErr:
                return m_stdErr;
            case kStdIn:
                return m_stdIn;
            case kProcessId:
                return Value::Long(static_cast<LONG>(m_child->Pid()));
            case kTerminate:
                CheckArgumentCount(arguments, 0, 0, "Terminate");
                m_child->Terminate();
                return Value();
            default:
                throw HostError(438);
        }
    }

  protected:
    std::span<const Member> Members() const override { return kExecutionMembers; }

  private:
    enum : DISPID { kStatus = 1, kExitCode, kStdOut, kStdErr, kStdIn, kProcessId, kTerminate };
    static constexpr Member kExecutionMembers[] = {
        {"status", kStatus},      {"exitcode", kExitCode}, {"stdout", kStdOut},
        {"stderr", kStdErr},      {"stdin", kStdIn},       {"processid", kProcessId},
        {"terminate", kTerminate}};

    std::unique_ptr<ChildProcess> m_child;
    std::shared_ptr<ChildOutputs> m_outputs;
    Value m_stdOut;
    Value m_stdErr;
    Value m_stdIn;
};

enum : DISPID {
    kCurrentDirectory = 1,
    kEnvironment,
    kExpandEnvironmentStrings,
    kRun,
    kExec,
    kPopup,
    kRegRead,
    kCreateShortcut,
    kSpecialFolders,
    kAppActivate,
    kSendKeys,
    kLogEvent,
};

constexpr NativeObject::Member kMembers[] = {
    {"currentdirectory", kCurrentDirectory},
    {"environment", kEnvironment},
    {"expandenvironmentstrings", kExpandEnvironmentStrings},
    {"run", kRun},
    {"exec", kExec},
    {"popup", kPopup},
    {"regread", kRegRead},
    {"regwrite", kRegRead},
    {"regdelete", kRegRead},
    {"createshortcut", kCreateShortcut},
    {"specialfolders", kSpecialFolders},
    {"appactivate", kAppActivate},
    {"sendkeys", kSendKeys},
    {"logevent", kLogEvent},
};

class Shell final : public NativeObject {
  public:
    explicit Shell(bool userDialogs) : m_userDialogs(userDialogs) {}
    std::string TypeName() const override { return "IWshShell3"; }

    Value Call(DISPID id, WORD flags, std::vector<Value>& arguments) override {
        switch (id) {
            case kCurrentDirectory: {
                if ((flags & DISPATCH_PROPERTYPUT) != 0) {
                    const std::string folder =
                        TextOfArgument<std::string>(arguments, 0, "CurrentDirectory");
                    if (chdir(folder.c_str()) != 0) {
                        throw HostError(76, folder);
                    }
                    return Value();
                }
                char here[4096];
                return Value::Text(getcwd(here, sizeof here) != nullptr ? here : "");
            }
            case kEnvironment:
                return ValueOfNative(new Environment());
            case kExpandEnvironmentStrings:
                return Value::Text(
                    Expand(TextOfArgument<std::string>(arguments, 0, "ExpandEnvironmentStrings")));
            case kRun: {
                const std::string command = TextOfArgument<std::string>(arguments, 0, "Run");
                bool wait = false;
                if (arguments.size() > 2 && !arguments[2].IsMissing() &&
                    !ToTruth(arguments[2], wait)) {
                    throw HostError(13, "Run");
                }
                std::unique_ptr<ChildProcess> child =
                    StartCommand(command, ChildProcess::Streams::Inherited, "Run");
                if (!wait) {
                    return Value::Long(0);
                }
                child->WaitForEnd();
                return Value::Long(child->ExitCode());
            }
            case kExec: {
                const std::string command = TextOfArgument<std::string>(arguments, 0, "Exec");
                return ValueOfNative(
                    new Execution(StartCommand(command, ChildProcess::Streams::Piped, "Exec")));
            }
            case kPopup:
                return Value::Long(Popup(arguments));
            case kRegRead:
                throw HostError(438, "the Windows registry is not available on Linux");
            case kCreateShortcut:
            case kAppActivate:
            case kSendKeys:
                throw HostError(438, "Windows desktop members are not available on Linux");
            case kSpecialFolders: {
                const char* home = std::getenv("HOME");
                return Value::Text(home != nullptr ? home : "");
            }
            case kLogEvent:
                return Value::Boolean(true);
            default:
                throw HostError(438);
        }
    }

  protected:
    std::span<const Member> Members() const override { return kMembers; }

  private:
    // Popup(text[, secondsToWait[, title[, type]]]): MsgBox's box under another default title,
    // given up after secondsToWait (-1 then).
    int Popup(const std::vector<Value>& arguments) const {
        CheckArgumentCount(arguments, 1, 4, "Popup");
        MessageBoxRequest request;
        request.caller = "Popup";
        request.title = "Windows Script Host";
        request.prompt = TextOfArgument<std::string>(arguments, 0, "Popup");
        const auto given = [&](std::size_t index) {
            return arguments.size() > index && !arguments[index].IsMissing();
        };
        const auto whole = [&](std::size_t index) {
            long long number = 0;
            if (!ToWholeNumber(arguments[index], number)) {
                throw HostError(13, "Popup");
            }
            return number;
        };
        if (given(1)) {
            request.secondsToWait = whole(1);
        }
        if (given(2)) {
            request.title = TextOfArgument<std::string>(arguments, 2, "Popup");
        }
        const long long style = given(3) ? whole(3) : 0;
        if (!MessageBoxButtonsOf(style, request.box)) {
            throw HostError(5, "Popup");
        }
        request.icon = MessageBoxIconOf(style);
        request.userDialogs = m_userDialogs;
        return AskMessageBox(request);
    }

    bool m_userDialogs;
};

}  // namespace

NativeObject* NewShell(bool userDialogs) {
    return new Shell(userDialogs);
}

}  // namespace tavrel::script
