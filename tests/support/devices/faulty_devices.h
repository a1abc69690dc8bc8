// Devices that fail one step on purpose: a forwarding wrapper around any device factory (the
// scripted devices, or the platform's on a real sound server). A step that the plan fails
// ("in.Open", "out.GetPosition", ...) returns the plan's code for it, or `code`, without
// reaching the device; every other step is the wrapped device's own, and so are the error texts.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "device.h"
#include "fault_plan.h"
#include "forwarding_device.h"

namespace tavrel::testing {

// Runs a step unless the plan fails it.
class PlannedFaults {
  public:
    PlannedFaults(std::shared_ptr<FaultPlan> plan, DeviceResult code)
        : m_plan(std::move(plan)), m_code(code) {}

    template <class Step>
    DeviceResult Run(const char* step, Step&& forward) {
        const std::optional<int> fault = m_plan->Fault(step);
        if (!fault) {
            return forward();
        }
        return *fault != 0 ? static_cast<DeviceResult>(*fault) : m_code;
    }

  private:
    std::shared_ptr<FaultPlan> m_plan;
    DeviceResult m_code;
};

class FaultyDeviceFactory final : public ForwardingDeviceFactory<PlannedFaults> {
  public:
    FaultyDeviceFactory(std::shared_ptr<DeviceFactory> devices, std::shared_ptr<FaultPlan> plan,
                        DeviceResult code)
        : ForwardingDeviceFactory(std::move(devices), [plan = std::move(plan), code] {
              return PlannedFaults(plan, code);
          }) {}
};

}  // namespace tavrel::testing
