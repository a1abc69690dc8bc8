// Devices that forward every step to wrapped devices through a hook, for wrappers that only
// add something around a step (a planned failure in the tests, a stopwatch in the benchmarks). The
// hook's `DeviceResult Run(const char* step, Step&& forward)` gets the step's name ("in.Open",
// "out.Write", ...) and calls `forward()` to reach the wrapped device, or does not.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "device.h"

namespace tavrel {

template <class Hook>
class ForwardingInput final : public InputDevice {
  public:
    ForwardingInput(std::unique_ptr<InputDevice> device, Hook hook)
        : m_device(std::move(device)), m_hook(std::move(hook)) {}

    DeviceResult Open(const WaveFormat& format) override {
        return m_hook.Run("in.Open", [&] { return m_device->Open(format); });
    }
    DeviceResult Prepare(std::uint8_t* data, std::uint32_t length) override {
        return m_hook.Run("in.Prepare", [&] { return m_device->Prepare(data, length); });
    }
    DeviceResult AddBuffer() override {
        return m_hook.Run("in.AddBuffer", [&] { return m_device->AddBuffer(); });
    }
    DeviceResult Start() override {
        return m_hook.Run("in.Start", [&] { return m_device->Start(); });
    }
    DeviceResult GetPosition(DevicePosition& position) override {
        return m_hook.Run("in.GetPosition", [&] { return m_device->GetPosition(position); });
    }
    DeviceResult Reset() override {
        return m_hook.Run("in.Reset", [&] { return m_device->Reset(); });
    }
    DeviceResult Unprepare() override {
        return m_hook.Run("in.Unprepare", [&] { return m_device->Unprepare(); });
    }
    DeviceResult Close() override {
        return m_hook.Run("in.Close", [&] { return m_device->Close(); });
    }

  private:
    std::unique_ptr<InputDevice> m_device;
    Hook m_hook;
};

template <class Hook>
class ForwardingOutput final : public OutputDevice {
  public:
    ForwardingOutput(std::unique_ptr<OutputDevice> device, Hook hook)
        : m_device(std::move(device)), m_hook(std::move(hook)) {}

    DeviceResult Open(const WaveFormat& format) override {
        return m_hook.Run("out.Open", [&] { return m_device->Open(format); });
    }
    DeviceResult Prepare(const std::uint8_t* data, std::uint32_t length) override {
        return m_hook.Run("out.Prepare", [&] { return m_device->Prepare(data, length); });
    }
    DeviceResult Write() override {
        return m_hook.Run("out.Write", [&] { return m_device->Write(); });
    }
    DeviceResult Pause() override {
        return m_hook.Run("out.Pause", [&] { return m_device->Pause(); });
    }
    DeviceResult Restart() override {
        return m_hook.Run("out.Restart", [&] { return m_device->Restart(); });
    }
    DeviceResult GetPosition(DevicePosition& position) override {
        return m_hook.Run("out.GetPosition", [&] { return m_device->GetPosition(position); });
    }
    DeviceResult Reset() override {
        return m_hook.Run("out.Reset", [&] { return m_device->Reset(); });
    }
    DeviceResult Unprepare() override {
        return m_hook.Run("out.Unprepare", [&] { return m_device->Unprepare(); });
    }
    DeviceResult Close() override {
        return m_hook.Run("out.Close", [&] { return m_device->Close(); });
    }

  private:
    std::unique_ptr<OutputDevice> m_device;
    Hook m_hook;
};

// A factory whose devices are another factory's, each wrapped with a hook of its own; the error
// texts are the other factory's.
template <class Hook>
class ForwardingDeviceFactory : public DeviceFactory {
  public:
    ForwardingDeviceFactory(std::shared_ptr<DeviceFactory> devices, std::function<Hook()> makeHook)
        : m_devices(std::move(devices)), m_makeHook(std::move(makeHook)) {}

    std::unique_ptr<InputDevice> CreateInput() override {
        return std::make_unique<ForwardingInput<Hook>>(m_devices->CreateInput(), m_makeHook());
    }
    std::unique_ptr<OutputDevice> CreateOutput() override {
        return std::make_unique<ForwardingOutput<Hook>>(m_devices->CreateOutput(), m_makeHook());
    }
    std::string InputErrorText(DeviceResult code) override {
        return m_devices->InputErrorText(code);
    }
    std::string OutputErrorText(DeviceResult code) override {
        return m_devices->OutputErrorText(code);
    }
    // One engine's devices are the other factory's for one engine, wrapped alike.
    std::shared_ptr<DeviceFactory> ForOneEngine() override {
        auto own = m_devices->ForOneEngine();
        return own ? std::make_shared<ForwardingDeviceFactory>(std::move(own), m_makeHook)
                   : nullptr;
    }

  private:
    std::shared_ptr<DeviceFactory> m_devices;
    std::function<Hook()> m_makeHook;
};

}  // namespace tavrel
