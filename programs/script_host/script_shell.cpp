// WScript.Shell: the current directory, the environment, %NAME% expansion, and commands run
// through /bin/sh, waited for (Run) or with their output collected (Exec).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "script_conversions.h"
#include "script_host_arguments.h"
#include "script_host_objects_factory.h"
#include "script_names.h"
#include "script_text_stream.h"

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

// Runs `command` with /bin/sh; its exit code, and its output in the files given (or inherited).
int RunCommand(const std::string& command, bool wait, int out = -1, int err = -1) {
    const pid_t child = fork();
    if (child < 0) {
        throw HostError(70, command);
    }
    if (child == 0) {
        if (out >= 0) {
            dup2(out, 1);
        }
        if (err >= 0) {
            dup2(err, 2);
        }
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (!wait) {
        return 0;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

// WshExec of a command that Exec ran to its end.
class Execution final : public NativeObject {
  public:
    Execution(int exitCode, std::string out, std::string err, int pid)
        : m_exitCode(exitCode), m_out(std::move(out)), m_err(std::move(err)), m_pid(pid) {}
    std::string TypeName() const override { return "IWshExec"; }
    DISPID Find(std::string_view name) const override {
        static const Member kMembers[] = {{"status", 1},   {"exitcode", 2}, {"stdout", 3},
                                          {"stderr", 4},   {"stdin", 5},    {"processid", 6},
                                          {"terminate", 7}};
        const std::string lower = Lower(name);
        for (const Member& member : kMembers) {
            if (lower == member.name) {
                return member.id;
            }
        }
        return DISPID_UNKNOWN;
    }
    Value Call(DISPID id, WORD, std::vector<Value>&) override {
        switch (id) {
            case 1:
                return Value::Integer(1);  // WshFinished
            case 2:
                return Value::Long(m_exitCode);
            case 3:
                return ValueOfNative(NewTextStream(std::make_unique<std::istringstream>(m_out)));
            case 4:
                return ValueOfNative(NewTextStream(std::make_unique<std::istringstream>(m_err)));
            case 5:
                return ValueOfNative(NewTextStream(std::make_unique<std::ostringstream>()));
            case 6:
                return Value::Long(m_pid);
            case 7:
                return Value();
            default:
                throw HostError(438);
        }
    }

  private:
    int m_exitCode;
    std::string m_out;
    std::string m_err;
    int m_pid;
};

std::string ReadAll(int descriptor) {
    std::string text;
    lseek(descriptor, 0, SEEK_SET);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(descriptor, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

int TemporaryFile() {
    char name[] = "/tmp/tavrel-script-XXXXXX";
    const int descriptor = mkstemp(name);
    if (descriptor >= 0) {
        unlink(name);
    }
    return descriptor;
}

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
                std::cout.flush();
                return Value::Long(RunCommand(command, wait));
            }
            case kExec: {
                const std::string command = TextOfArgument<std::string>(arguments, 0, "Exec");
                const int out = TemporaryFile();
                const int err = TemporaryFile();
                if (out < 0 || err < 0) {
                    throw HostError(70, "Exec");
                }
                const int code = RunCommand(command, true, out, err);
                auto* execution = new Execution(code, ReadAll(out), ReadAll(err), 0);
                close(out);
                close(err);
                return ValueOfNative(execution);
            }
            case kPopup: {
                // On the terminal: the text, and OK (1) as the answer.
                const std::string text = TextOfArgument<std::string>(arguments, 0, "Popup");
                std::string title = "Windows Script Host";
                if (arguments.size() > 2 && !arguments[2].IsMissing()) {
                    title = TextOfArgument<std::string>(arguments, 2, "Popup");
                }
                std::cout << title << ": " << text << "\n";
                std::cout.flush();
                return Value::Integer(1);
            }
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
};

}  // namespace

NativeObject* NewShell() {
    return new Shell();
}

}  // namespace tavrel::script
