// Devices that time every step they forward: a wrapper around the platform's factory, so that a
// benchmark can tell the device's share of a command from the engine's own.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "device.h"
#include "forwarding_device.h"

namespace tavrel::bench {

// Milliseconds spent in each step ("in.Reset", "out.Write", ...), added up over its calls.
class StepTimes {
  public:
    template <class Step>
    DeviceResult Time(const std::string& name, Step&& step) {
        const auto start = std::chrono::steady_clock::now();
        const DeviceResult result = step();
        m_ms[name] +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        return result;
    }
    // The total of the named steps since the last Clear.
    double Sum(std::initializer_list<const char*> names) const;
    // Each step and its time, "in.Reset 0.12, in.Close 0.40".
    std::string Describe() const;
    void Clear() { m_ms.clear(); }

  private:
    std::map<std::string, double> m_ms;
};

// Hands each step to the shared times.
class TimedSteps {
  public:
    explicit TimedSteps(std::shared_ptr<StepTimes> times) : m_times(std::move(times)) {}

    template <class Step>
    DeviceResult Run(const char* step, Step&& forward) {
        return m_times->Time(step, std::forward<Step>(forward));
    }

  private:
    std::shared_ptr<StepTimes> m_times;
};

class TimedDeviceFactory final : public ForwardingDeviceFactory<TimedSteps> {
  public:
    TimedDeviceFactory(std::shared_ptr<DeviceFactory> devices, std::shared_ptr<StepTimes> times)
        : ForwardingDeviceFactory(std::move(devices),
                                  [times = std::move(times)] { return TimedSteps(times); }) {}
};

}  // namespace tavrel::bench
