#include "faulty_devices.h"

#include <string>
#include <utility>

namespace tavrel::testing {
namespace {

// Runs a step unless the plan fails it.
class Faults {
  public:
    Faults(std::shared_ptr<FaultPlan> plan, const char* prefix, DeviceResult code)
        : m_plan(std::move(plan)), m_prefix(prefix), m_code(code) {}

    template <class Step>
    DeviceResult Run(const char* name, Step&& step) {
        return m_plan->Fails(m_prefix + name) ? m_code : step();
    }

  private:
    std::shared_ptr<FaultPlan> m_plan;
    std::string m_prefix;
    DeviceResult m_code;
};

class FaultyInput final : public InputDevice {
  public:
    FaultyInput(std::unique_ptr<InputDevice> device, Faults faults)
        : m_device(std::move(device)), m_faults(std::move(faults)) {}

    DeviceResult Open(const WaveFormat& format) override {
        return m_faults.Run("Open", [&] { return m_device->Open(format); });
    }
    DeviceResult Prepare(std::uint8_t* data, std::uint32_t length) override {
        return m_faults.Run("Prepare", [&] { return m_device->Prepare(data, length); });
    }
    DeviceResult AddBuffer() override {
        return m_faults.Run("AddBuffer", [&] { return m_device->AddBuffer(); });
    }
    DeviceResult Start() override {
        return m_faults.Run("Start", [&] { return m_device->Start(); });
    }
    DeviceResult GetPosition(DevicePosition& position) override {
        return m_faults.Run("GetPosition", [&] { return m_device->GetPosition(position); });
    }
    DeviceResult Reset() override {
        return m_faults.Run("Reset", [&] { return m_device->Reset(); });
    }
    DeviceResult Unprepare() override {
        return m_faults.Run("Unprepare", [&] { return m_device->Unprepare(); });
    }
    DeviceResult Close() override {
        return m_faults.Run("Close", [&] { return m_device->Close(); });
    }

  private:
    std::unique_ptr<InputDevice> m_device;
    Faults m_faults;
};

class FaultyOutput final : public OutputDevice {
  public:
    FaultyOutput(std::unique_ptr<OutputDevice> device, Faults faults)
        : m_device(std::move(device)), m_faults(std::move(faults)) {}

    DeviceResult Open(const WaveFormat& format) override {
        return m_faults.Run("Open", [&] { return m_device->Open(format); });
    }
    DeviceResult Prepare(const std::uint8_t* data, std::uint32_t length) override {
        return m_faults.Run("Prepare", [&] { return m_device->Prepare(data, length); });
    }
    DeviceResult Write() override {
        return m_faults.Run("Write", [&] { return m_device->Write(); });
    }
    DeviceResult Pause() override {
        return m_faults.Run("Pause", [&] { return m_device->Pause(); });
    }
    DeviceResult Restart() override {
        return m_faults.Run("Restart", [&] { return m_device->Restart(); });
    }
    DeviceResult GetPosition(DevicePosition& position) override {
        return m_faults.Run("GetPosition", [&] { return m_device->GetPosition(position); });
    }
    DeviceResult Reset() override {
        return m_faults.Run("Reset", [&] { return m_device->Reset(); });
    }
    DeviceResult Unprepare() override {
        return m_faults.Run("Unprepare", [&] { return m_device->Unprepare(); });
    }
    DeviceResult Close() override {
        return m_faults.Run("Close", [&] { return m_device->Close(); });
    }

  private:
    std::unique_ptr<OutputDevice> m_device;
    Faults m_faults;
};

}  // namespace

std::unique_ptr<InputDevice> FaultyDeviceFactory::CreateInput() {
    return std::make_unique<FaultyInput>(m_devices->CreateInput(), Faults(m_plan, "in.", m_code));
}

std::unique_ptr<OutputDevice> FaultyDeviceFactory::CreateOutput() {
    return std::make_unique<FaultyOutput>(m_devices->CreateOutput(),
                                          Faults(m_plan, "out.", m_code));
}

}  // namespace tavrel::testing
