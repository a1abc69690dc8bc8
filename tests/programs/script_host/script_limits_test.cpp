// Long chains (a + b + ..., a & b & ..., o.b.b...) parse, run and are freed without deep
// recursion; nesting beyond what the stack allows is "Out of stack space", never a crash.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <limits>
#include <sstream>

#include "script_run.h"
#include "script_syntax.h"

namespace tavrel::script {
namespace {

std::string Chain(const std::string& first, const std::string& link, int count) {
    std::string text = first;
    for (int i = 1; i < count; ++i) {
        text += link;
    }
    return text;
}

// An object whose member `b` is the object itself and whose method `Twice` doubles the variable
// passed to it: what a chain of members or a by-reference argument needs, which no real class
// offers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // COM objects are released, not deleted
class ChainObject : public IDispatch {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualGUID(&iid, &IID_IUnknown) || IsEqualGUID(&iid, &IID_IDispatch)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID,
                                            DISPID* ids) override {
        const std::u16string_view name = names[0];
        ids[0] = name == u"b" ? 1 : name == u"Twice" ? 2 : DISPID_UNKNOWN;
        return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        ++calls;
        if (id == 1) {
            if (result != nullptr) {
                AddRef();
                result->vt = VT_DISPATCH;
                result->pdispVal = this;
            }
            return S_OK;
        }
        if (params->cArgs != 1 || params->rgvarg[0].vt != (VT_BYREF | VT_VARIANT) ||
            params->rgvarg[0].pvarVal->vt != VT_I2) {
            return DISP_E_TYPEMISMATCH;
        }
        params->rgvarg[0].pvarVal->iVal = static_cast<SHORT>(params->rgvarg[0].pvarVal->iVal * 2);
        return S_OK;
    }

    std::atomic<ULONG> references{1};
    int calls = 0;
};
#pragma GCC diagnostic pop

ObjectFactory FactoryOf(ChainObject& object) {
    return [&object](const std::string&, IDispatch** created, std::string&) {
        object.AddRef();
        *created = &object;
        return S_OK;
    };
}

TEST(ScriptLimits, LongChainsRunAndAreFreed) {
    const struct {
        std::string script;
        const char* printed;
    } cases[] = {
        {"x = " + Chain("1", " + 1", 10000) + "\nWScript.Echo x", "10000"},
        {"x = " + Chain("1", " - 1 + 1", 10000) + "\nWScript.Echo x", "1"},
        {"x = " + Chain("\"\"", " & \"a\"", 10001) + "\nWScript.Echo Len(x)", "10000"},
        {"x = " + Chain("2", " ^ 1", 10000) + " = " + Chain("2", " * 1", 10000) +
             "\nWScript.Echo x",
         "-1"},
        // Parsed and freed, never run.
        {"If False Then\n  x = " + Chain("1", " + 1", 100000) + "\nEnd If\nWScript.Echo \"done\"",
         "done"},
    };
    for (const auto& entry : cases) {
        const Outcome outcome = RunScript(entry.script);
        EXPECT_EQ(outcome.out, std::string(entry.printed) + "\n")
            << entry.script.substr(0, 40) << outcome.err;
        EXPECT_EQ(outcome.code, 0);
    }
}

TEST(ScriptLimits, LongMemberChainsCallEachMemberInTurn) {
    ChainObject object;
    const std::string members = Chain("o", ".b", 20001);  // o and 20,000 members
    const Outcome run =
        RunScript("Set o = CreateObject(\"Chain\")\nSet p = " + members + "\n" + members +
                      "\nn = 3\n" + members + ".Twice n\nWScript.Echo n, TypeName(p)\n",
                  {}, FactoryOf(object));
    EXPECT_EQ(run.out, "6 Object\n") << run.err;
    EXPECT_EQ(object.calls, 3 * 20000 + 1);
    EXPECT_EQ(object.references, 1u);  // every reference the chain took is released

    const Outcome unset = RunScript("x = " + members + "\n");
    EXPECT_NE(unset.err.find("(1, 1) Microsoft VBScript runtime error: Object required: 'o'"),
              std::string::npos)
        << unset.err.substr(0, 200);
}

TEST(ScriptLimits, TooDeepNestingIsOutOfStackSpace) {
    const std::string deep[] = {
        "x = " + std::string(5000, '(') + "1" + std::string(5000, ')'),
        "x = " + Chain("Not", " Not", 5000) + " 1",
        "x = " + Chain("-", "-", 5000) + "2",
        "x = " + Chain("f(", "f(", 5000) + "1" + std::string(5000, ')'),
        Chain("If True Then", " If True Then", 5000) + " x = 1",
    };
    for (const std::string& script : deep) {
        EXPECT_EQ(RunScript(script).err, "1:28") << script.substr(0, 40);
    }
}

// Runs a parsed script on a thread with a small stack.
struct SmallStackRun {
    const Block* script;
    Outcome outcome;
};

void* RunOnThread(void* argument) {
    auto* run = static_cast<SmallStackRun*>(argument);
    std::ostringstream out;
    std::ostringstream err;
    Interpreter interpreter({"test.vbs", {}, &out, &err, {}});
    const int code = interpreter.Run(*run->script);
    run->outcome = {code, out.str(), err.str()};
    return nullptr;
}

TEST(ScriptLimits, NestingThatTheStackCannotHoldIsOutOfStackSpace) {
    // Each call nests as deep as the parser allows; a small stack holds only a few of them.
    const Block script = Parse(
        "On Error Resume Next\nx = F(1)\nWScript.Echo Err.Number, IsEmpty(x)\nOn Error GoTo 0\n"
        "WScript.Echo ((((1))))\nFunction F(n)\n  F = " +
        std::string(95, '(') + "F(n + 1)" + Chain(" + 1)", " + 1)", 95) + "\nEnd Function\n");
    SmallStackRun run{&script, {}};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 64 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &RunOnThread, &run), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(run.outcome.out, "28 -1\n1\n") << run.outcome.err;
    EXPECT_EQ(run.outcome.code, 0);
}

struct SmallStackParse {
    std::string source;
    int number = 0;  // the syntax error's, 0 when it parsed
};

void* ParseOnThread(void* argument) {
    auto* parse = static_cast<SmallStackParse*>(argument);
    try {
        Parse(parse->source);
    } catch (const SyntaxError& error) {
        parse->number = error.number;
    }
    return nullptr;
}

// The parser's nesting limit is the stack it has: on a small stack a nest that a large one holds
// is out of stack space, never a crash.
TEST(ScriptLimits, TheParsersNestingLimitIsTheStacksSize) {
    std::string nest;
    for (int i = 0; i < 190; ++i) {
        nest += "If x Then\n";
    }
    nest += "y = 1\n";
    for (int i = 0; i < 190; ++i) {
        nest += "End If\n";
    }
    EXPECT_NO_THROW(Parse(nest));
    SmallStackParse parse{nest};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 128 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &ParseOnThread, &parse), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(parse.number, 28);
}

}  // namespace
}  // namespace tavrel::script

namespace tavrel::script {
namespace {

struct StepCase {
    const char* source;
    int code;
    const char* out;
};

// A host that limits steps stops endless loops, also an empty one and one under On Error Resume
// Next, and lets a short script finish; WScript.Sleep goes to the host's sleep.
TEST(ScriptSteps, TheLimitStopsEndlessLoopsOnly) {
    const StepCase cases[] = {
        {"Do\nLoop\n", 1, ""},
        {"On Error Resume Next\nDo While True : x = x + 1 : Loop\n", 1, ""},
        {"Sub F() : F : End Sub\nOn Error Resume Next\nFor i = 1 To 2000000 : Next\n", 1, ""},
        {"For i = 1 To 10 : WScript.Sleep 100000 : Next\nWScript.Echo i\n", 0, "11\n"},
    };
    for (const StepCase& step : cases) {
        std::ostringstream out;
        std::ostringstream err;
        Interpreter interpreter({"steps.vbs", {}, &out, &err, {}});
        long long slept = 0;
        interpreter.LimitSteps(1000);
        interpreter.SetSleep([&slept](long long milliseconds) { slept += milliseconds; });
        EXPECT_EQ(interpreter.Run(Parse(step.source)), step.code) << step.source;
        EXPECT_EQ(out.str(), step.out) << step.source;
        if (step.code == 1) {
            EXPECT_EQ(err.str(), "steps.vbs: stopped after 1000 steps\n") << step.source;
        } else {
            EXPECT_EQ(slept, 1000000);
        }
    }
}

}  // namespace
}  // namespace tavrel::script

namespace tavrel::script {
namespace {

// A host's limit on text length: a longer concatenation is "Out of memory", which the script
// may handle, and the text stays what it was.
TEST(ScriptTextLimit, LongerTextIsOutOfMemory) {
    Value::SetMaxTextLength(64);
    const Outcome outcome = RunScript(
        "x = \"ab\"\nOn Error Resume Next\nDo While Err.Number = 0 : x = x & x : Loop\n"
        "WScript.Echo Err.Number & \" \" & Len(x)\n");
    Value::SetMaxTextLength(std::numeric_limits<UINT>::max() / 2);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.out, "7 64\n");
}

}  // namespace
}  // namespace tavrel::script
