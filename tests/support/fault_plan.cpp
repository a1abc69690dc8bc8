/*
 * Keeps the planned failures and the call counts behind one mutex. Fault does the work: it logs
 * and counts the call, then looks for a rule that matches the step and its number.
 */
#include "fault_plan.h"

#include <utility>

namespace tavrel::testing {

void FaultPlan::FailAt(std::string step, int n, int code) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_failures.emplace(std::move(step), Failure{n, code});
}

void FaultPlan::FailEvery(std::string step, int code) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_failures.emplace(std::move(step), Failure{0, code});
}

void FaultPlan::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    // As the counts stay, a later FailAt still numbers from the first call ever: after 3 calls,
    // the next one is number 4.
    m_failures.clear();
}

std::optional<int> FaultPlan::Fault(const std::string& step) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(step);
    const int call = ++m_counts[step];
    const auto [first, last] = m_failures.equal_range(step);
    // Rules for one step are tried in the order they were added, and the first match gives the
    // code.
    for (auto rule = first; rule != last; ++rule) {
        if (rule->second.call == 0 || rule->second.call == call) {
            ++m_failed;
            return rule->second.code;
        }
    }
    return std::nullopt;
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
