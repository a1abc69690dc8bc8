// The seams' holder: the platform's instance made once and kept, replacements for a scope that
// nest, callers that keep their instance while another thread replaces it; and the fault plan
// the forwarding wrappers ask.
#include "seam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fault_plan.h"

namespace tavrel::testing {
namespace {

struct Widget {
    virtual ~Widget() = default;
    virtual std::string Name() const = 0;
};

struct NamedWidget final : Widget {
    explicit NamedWidget(std::string text) : name(std::move(text)) {}
    std::string Name() const override { return name; }
    std::string name;
};

std::atomic<int> platformWidgetsMade{0};

std::shared_ptr<Widget> MakePlatformWidget() {
    ++platformWidgetsMade;
    return std::make_shared<NamedWidget>("platform");
}

class SeamTest : public ::testing::Test {
  protected:
    void SetUp() override { platformWidgetsMade = 0; }
    Seam<Widget> seam{MakePlatformWidget};
};

TEST_F(SeamTest, ThePlatformsInstanceIsMadeOnFirstUseAndKept) {
    EXPECT_EQ(platformWidgetsMade, 0) << "nothing is made before it is asked for";
    const auto first = seam.Current();
    EXPECT_EQ(first->Name(), "platform");
    {
        ScopedReplacement<Widget> replaced(seam, std::make_shared<NamedWidget>("test"));
        EXPECT_EQ(seam.Current()->Name(), "test");
        EXPECT_EQ(seam.Current(), replaced.get());
    }
    EXPECT_EQ(seam.Current(), first) << "the same instance comes back";
    EXPECT_EQ(platformWidgetsMade, 1);
}

TEST_F(SeamTest, ReplacementsNestAndEachRestoresWhatItFound) {
    {
        ScopedReplacement<Widget> outer(seam, std::make_shared<NamedWidget>("outer"));
        {
            ScopedReplacement<Widget> inner(seam, std::make_shared<NamedWidget>("inner"));
            EXPECT_EQ(seam.Current()->Name(), "inner");
            {
                // A null replacement puts the platform's back for its scope.
                ScopedReplacement<Widget> platform(seam, nullptr);
                EXPECT_EQ(seam.Current()->Name(), "platform");
            }
            EXPECT_EQ(seam.Current()->Name(), "inner");
        }
        EXPECT_EQ(seam.Current()->Name(), "outer");
    }
    EXPECT_EQ(seam.Current()->Name(), "platform");
    EXPECT_EQ(platformWidgetsMade, 1);
}

TEST_F(SeamTest, ReplaceReturnsTheReplacementBeforeIt) {
    const auto test = std::make_shared<NamedWidget>("test");
    EXPECT_EQ(seam.Replace(test), nullptr) << "the platform's was in place";
    EXPECT_EQ(seam.Replace(nullptr), test);
    EXPECT_EQ(seam.Current()->Name(), "platform");
    EXPECT_EQ(test.use_count(), 1) << "a restored seam holds no reference to the replacement";
}

// A caller keeps the instance it got: replacing the seam while another thread uses it never
// destroys it under that thread (run under ThreadSanitizer and AddressSanitizer).
TEST_F(SeamTest, CallersKeepTheirInstanceWhileAnotherThreadReplacesIt) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    std::atomic<int> calls{0};
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&] {
            while (!stop) {
                const auto widget = seam.Current();
                const std::string name = widget->Name();
                EXPECT_TRUE(name == "platform" || name.rfind("replacement ", 0) == 0) << name;
                ++calls;
            }
        });
    }
    for (int round = 0; round < 2000 || calls < 2000; ++round) {
        ScopedReplacement<Widget> replaced(
            seam, std::make_shared<NamedWidget>("replacement " + std::to_string(round)));
        std::this_thread::yield();
    }
    stop = true;
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(seam.Current()->Name(), "platform");
    EXPECT_EQ(platformWidgetsMade, 1);
}

TEST(FaultPlanTest, FailsExactlyTheNthCallOfTheNamedStep) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> failAt;
        std::vector<std::string> steps;
        std::vector<bool> fails;
    };
    const Case cases[] = {
        {"no fault", {}, {"Open", "Open"}, {false, false}},
        {"first call", {{"Open", 1}}, {"Open", "Open"}, {true, false}},
        {"counted per step",
         {{"Write", 2}},
         {"Write", "Open", "Write", "Write"},
         {false, false, true, false}},
        {"two calls of one step",
         {{"Find", 1}, {"Find", 3}},
         {"Find", "Find", "Find"},
         {true, false, true}},
        {"a call that never comes", {{"Close", 5}}, {"Close", "Close"}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultPlan plan;
        for (const auto& [step, n] : c.failAt) {
            plan.FailAt(step, n);
        }
        std::vector<bool> fails;
        int expectedFailures = 0;
        for (const std::string& step : c.steps) {
            fails.push_back(plan.Fails(step));
        }
        for (bool f : c.fails) {
            expectedFailures += f ? 1 : 0;
        }
        EXPECT_EQ(fails, c.fails);
        EXPECT_EQ(plan.Calls(), c.steps);
        EXPECT_EQ(plan.Failed(), expectedFailures);
    }
}

}  // namespace
}  // namespace tavrel::testing
