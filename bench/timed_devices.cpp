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

namespace {

class TimedInput final : public InputDevice {
  public:
    TimedInput(std::unique_ptr<InputDevice> device, std::shared_ptr<StepTimes> times)
        : m_device(std::move(device)), m_times(std::move(times)) {}

    DeviceResult Open(const WaveFormat& format) override {
        return m_times->Time("in.Open", [&] { return m_device->Open(format); });
    }
    DeviceResult Prepare(std::uint8_t* data, std::uint32_t length) override {
        return m_times->Time("in.Prepare", [&] { return m_device->Prepare(data, length); });
    }
    DeviceResult AddBuffer() override {
        return m_times->Time("in.AddBuffer", [&] { return m_device->AddBuffer(); });
    }
    DeviceResult Start() override {
        return m_times->Time("in.Start", [&] { return m_device->Start(); });
    }
    DeviceResult GetPosition(DevicePosition& position) override {
        return m_times->Time("in.GetPosition", [&] { return m_device->GetPosition(position); });
    }
    DeviceResult Reset() override {
        return m_times->Time("in.Reset", [&] { return m_device->Reset(); });
    }
    DeviceResult Unprepare() override {
        return m_times->Time("in.Unprepare", [&] { return m_device->Unprepare(); });
    }
    DeviceResult Close() override {
        return m_times->Time("in.Close", [&] { return m_device->Close(); });
    }

  private:
    std::unique_ptr<InputDevice> m_device;
    std::shared_ptr<StepTimes> m_times;
};

class TimedOutput final : public OutputDevice {
  public:
    TimedOutput(std::unique_ptr<OutputDevice> device, std::shared_ptr<StepTimes> times)
        : m_device(std::move(device)), m_times(std::move(times)) {}

    DeviceResult Open(const WaveFormat& format) override {
        return m_times->Time("out.Open", [&] { return m_device->Open(format); });
    }
    DeviceResult Prepare(const std::uint8_t* data, std::uint32_t length) override {
        return m_times->Time("out.Prepare", [&] { return m_device->Prepare(data, length); });
    }
    DeviceResult Write() override {
        return m_times->Time("out.Write", [&] { return m_device->Write(); });
    }
    DeviceResult Pause() override {
        return m_times->Time("out.Pause", [&] { return m_device->Pause(); });
    }
    DeviceResult Restart() override {
        return m_times->Time("out.Restart", [&] { return m_device->Restart(); });
    }
    DeviceResult GetPosition(DevicePosition& position) override {
        return m_times->Time("out.GetPosition", [&] { return m_device->GetPosition(position); });
    }
    DeviceResult Reset() override {
        return m_times->Time("out.Reset", [&] { return m_device->Reset(); });
    }
    DeviceResult Unprepare() override {
        return m_times->Time("out.Unprepare", [&] { return m_device->Unprepare(); });
    }
    DeviceResult Close() override {
        return m_times->Time("out.Close", [&] { return m_device->Close(); });
    }

  private:
    std::unique_ptr<OutputDevice> m_device;
    std::shared_ptr<StepTimes> m_times;
};

}  // namespace

std::unique_ptr<InputDevice> TimedDeviceFactory::CreateInput() {
    return std::make_unique<TimedInput>(m_devices->CreateInput(), m_times);
}

std::unique_ptr<OutputDevice> TimedDeviceFactory::CreateOutput() {
    return std::make_unique<TimedOutput>(m_devices->CreateOutput(), m_times);
}

}  // namespace tavrel::bench
