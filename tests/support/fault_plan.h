// Fault injection for the seams: which call of which step fails, and with which code. A
// forwarding wrapper (or a double) asks the plan before each step; the n-th call of a step named
// in the plan fails (that call only), a step failed on every call fails until it is cleared, and
// every other call goes through. Thread-safe: devices and dialogs may be called from the
// threads of the code under test.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::testing {

class FaultPlan {
  public:
    FaultPlan() = default;
    // The n-th call of `step`, counted from 1, fails. A step may be named more than once.
    FaultPlan(std::string step, int n) { FailAt(std::move(step), n); }
    // A code of 0 leaves the code to the one asking (a wrapper's own).
    void FailAt(std::string step, int n, int code = 0);
    // Every call of `step` fails, until Clear.
    void FailEvery(std::string step, int code = 0);
    // Forgets every failure planned; the counts stay.
    void Clear();

    // Counts a call of `step` and says whether it fails.
    bool Fails(const std::string& step) { return Fault(step).has_value(); }
    // Counts a call of `step`; the planned code if it fails.
    std::optional<int> Fault(const std::string& step);

    // Every step asked about, in order, and how many calls of one step there were.
    std::vector<std::string> Calls() const;
    int Count(const std::string& step) const;
    // How many calls failed.
    int Failed() const;

  private:
    mutable std::mutex m_lock;
    struct Failure {
        int call;  // 0: every call
        int code;
    };
    std::multimap<std::string, Failure> m_failures;
    std::map<std::string, int> m_counts;
    std::vector<std::string> m_calls;
    int m_failed = 0;
};

}  // namespace tavrel::testing
