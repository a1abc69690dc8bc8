// Fault injection for the seams: which call of which step fails. A forwarding wrapper asks the
// plan before each step it forwards; the n-th call of a step named in the plan fails (that call
// only), every other call goes through. Thread-safe: devices and dialogs may be called from the
// threads of the code under test.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::testing {

class FaultPlan {
  public:
    FaultPlan() = default;
    // The n-th call of `step`, counted from 1, fails. A step may be named more than once.
    FaultPlan(std::string step, int n) { FailAt(std::move(step), n); }
    void FailAt(std::string step, int n);

    // Counts a call of `step` and says whether it fails.
    bool Fails(const std::string& step);

    // Every step asked about, in order, and how many calls of one step there were.
    std::vector<std::string> Calls() const;
    int Count(const std::string& step) const;
    // How many calls failed.
    int Failed() const;

  private:
    mutable std::mutex m_lock;
    std::multimap<std::string, int> m_failAt;
    std::map<std::string, int> m_counts;
    std::vector<std::string> m_calls;
    int m_failed = 0;
};

}  // namespace tavrel::testing
