#include "timed_devices.h"

#include <cstdio>

namespace tavrel::bench {

double StepTimes::Sum(std::initializer_list<const char*> names) const {
    double total = 0;
    for (const char* name : names) {
        const auto found = m_ms.find(name);
        total += found != m_ms.end() ? found->second : 0.0;
    }
    return total;
}

std::string StepTimes::Describe() const {
    std::string text;
    char item[64];
    for (const auto& [name, ms] : m_ms) {
        std::snprintf(item, sizeof item, "%s%s %.2f", text.empty() ? "" : ", ", name.c_str(), ms);
        text += item;
    }
    return text;
}

}  // namespace tavrel::bench
