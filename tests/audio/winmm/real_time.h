// Helpers for tests against real devices, which run in real time.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

namespace tavrel::testing {

// Polls until the condition holds; false after ten seconds, so that a stuck device fails the
// test instead of hanging it.
template <typename Condition>
bool Eventually(Condition condition) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Sample `index` of a 440 Hz tone at 32000 samples per second, amplitude 8000.
inline std::int16_t ToneSample(std::size_t index) {
    const double phase = 2.0 * 3.14159265358979 * 440.0 * static_cast<double>(index) / 32000.0;
    return static_cast<std::int16_t>(std::lround(8000.0 * std::sin(phase)));
}

}  // namespace tavrel::testing
