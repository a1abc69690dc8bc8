// Devices that fail one step on purpose: a forwarding wrapper around any device factory (the
// scripted devices, or the platform's on a real sound server). A step that the plan fails
// ("in.Open", "out.GetPosition", ...) returns `code` without reaching the device; every other
// step is the wrapped device's own, and so are the error texts.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "device.h"
#include "fault_plan.h"

namespace tavrel::testing {

class FaultyDeviceFactory final : public DeviceFactory {
  public:
    FaultyDeviceFactory(std::shared_ptr<DeviceFactory> devices, std::shared_ptr<FaultPlan> plan,
                        DeviceResult code)
        : m_devices(std::move(devices)), m_plan(std::move(plan)), m_code(code) {}
    std::unique_ptr<InputDevice> CreateInput() override;
    std::unique_ptr<OutputDevice> CreateOutput() override;
    std::string InputErrorText(DeviceResult code) override {
        return m_devices->InputErrorText(code);
    }
    std::string OutputErrorText(DeviceResult code) override {
        return m_devices->OutputErrorText(code);
    }

  private:
    std::shared_ptr<DeviceFactory> m_devices;
    std::shared_ptr<FaultPlan> m_plan;
    DeviceResult m_code;
};

}  // namespace tavrel::testing
