/*
 * Each step asked about is logged and counted, then its new count is compared with the call
 * numbers planned for that step. One mutex covers all of it, and the readers return copies taken
 * under the same mutex.
 */
#include "fault_plan.h"

#include <utility>

namespace tavrel::testing {

void FaultPlan::FailAt(std::string step, int n) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_failAt.emplace(std::move(step), n);
}

bool FaultPlan::Fails(const std::string& step) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(step);
    const int call = ++m_counts[step];
    const auto [first, last] = m_failAt.equal_range(step);
    // With rules 2 and 2 for one step, call 1 passes, call 2 fails once and is counted once, and
    // call 3 passes.
    for (auto rule = first; rule != last; ++rule) {
        if (rule->second == call) {
            ++m_failed;
            return true;
        }
    }
    return false;
}

std::vector<std::string> FaultPlan::Calls() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

int FaultPlan::Count(const std::string& step) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_counts.find(step);
    return found == m_counts.end() ? 0 : found->second;
}

int FaultPlan::Failed() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_failed;
}

}  // namespace tavrel::testing
