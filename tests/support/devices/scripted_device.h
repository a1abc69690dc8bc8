// Wave devices driven by the test: a manual clock for positions, an error code for any step,
// and a log of every call. Nothing runs on its own. They refuse what the real devices refuse
// (the device contract's cases hold for them too): a step before Open, a buffer queued twice or
// not prepared, and handing back a buffer still being filled or played.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device.h"
#include "fault_plan.h"

namespace tavrel::testing {

// What the scripted devices answer a step that the state of the device refuses.
inline constexpr DeviceResult kScriptedRefused = 99;

struct DeviceScript {
    // Every call, as "in.Open", "out.Pause", ...
    std::vector<std::string> calls;
    // A step the plan fails returns the plan's code (1 where it names none).
    FaultPlan faults;

    std::uint32_t inputPosition = 0;
    bool inputInBytes = true;
    std::uint8_t* inputBuffer = nullptr;
    std::uint32_t inputLength = 0;
    WaveFormat inputFormat;

    std::uint32_t outputPosition = 0;
    bool outputInBytes = true;
    // Paused by Pause until Restart; a Reset leaves it so (a paused device plays nothing).
    bool outputPaused = false;
    const std::uint8_t* outputBuffer = nullptr;
    std::uint32_t outputLength = 0;
    WaveFormat outputFormat;

    int openInputs = 0;
    int openOutputs = 0;

    // The device "captures" bytes: writes them into the handed-over buffer at the current
    // position (as far as it holds) and advances the position by their count.
    void Capture(const std::vector<std::uint8_t>& bytes);
    // Number of calls whose name equals `name`.
    int Count(const std::string& name) const;
};

class ScriptedDeviceFactory final : public DeviceFactory {
  public:
    explicit ScriptedDeviceFactory(std::shared_ptr<DeviceScript> script)
        : m_script(std::move(script)) {}
    std::unique_ptr<InputDevice> CreateInput() override;
    std::unique_ptr<OutputDevice> CreateOutput() override;
    std::string InputErrorText(DeviceResult code) override;
    std::string OutputErrorText(DeviceResult code) override;

  private:
    std::shared_ptr<DeviceScript> m_script;
};

// Installs scripted devices for engines constructed while it lives.
class ScopedScriptedDevices {
  public:
    ScopedScriptedDevices();
    ~ScopedScriptedDevices();
    ScopedScriptedDevices(const ScopedScriptedDevices&) = delete;
    ScopedScriptedDevices& operator=(const ScopedScriptedDevices&) = delete;
    DeviceScript& script() { return *m_script; }
    std::shared_ptr<DeviceFactory> factory() { return m_factory; }

  private:
    std::shared_ptr<DeviceScript> m_script;
    std::shared_ptr<DeviceFactory> m_factory;
    ScopedReplacement<DeviceFactory> m_replacement;
};

}  // namespace tavrel::testing
