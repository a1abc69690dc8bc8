#include "scripted_device.h"

#include <algorithm>
#include <cstring>

namespace tavrel::testing {
namespace {

class Steps {
  public:
    Steps(std::shared_ptr<DeviceScript> script, std::string prefix)
        : m_script(std::move(script)), m_prefix(std::move(prefix)) {}

    DeviceResult Call(const char* step) {
        const std::string name = m_prefix + step;
        m_script->calls.push_back(name);
        const auto found = m_script->failures.find(name);
        return found == m_script->failures.end() ? kDeviceOk : found->second;
    }
    DeviceScript& script() { return *m_script; }

  private:
    std::shared_ptr<DeviceScript> m_script;
    std::string m_prefix;
};

class ScriptedInput final : public InputDevice {
  public:
    explicit ScriptedInput(std::shared_ptr<DeviceScript> script)
        : m_steps(std::move(script), "in.") {}
    ~ScriptedInput() override {
        if (m_open) {
            --m_steps.script().openInputs;
        }
    }
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    DeviceResult Open(const WaveFormat& format) override {
        const DeviceResult result = m_steps.Call("Open");
        if (result == kDeviceOk) {
            m_open = true;
            ++m_steps.script().openInputs;
            m_steps.script().inputFormat = format;
        }
        return result;
    }
    DeviceResult Prepare(std::uint8_t* data, std::uint32_t length) override {
        const DeviceResult result = m_steps.Call("Prepare");
        if (result == kDeviceOk) {
            m_steps.script().inputBuffer = data;
            m_steps.script().inputLength = length;
        }
        return result;
    }
    DeviceResult AddBuffer() override { return m_steps.Call("AddBuffer"); }
    DeviceResult Start() override {
        const DeviceResult result = m_steps.Call("Start");
        if (result == kDeviceOk) {
            m_steps.script().inputPosition = 0;
        }
        return result;
    }
    DeviceResult GetPosition(DevicePosition& position) override {
        const DeviceResult result = m_steps.Call("GetPosition");
        position.bytes = m_steps.script().inputPosition;
        position.inBytes = m_steps.script().inputInBytes;
        return result;
    }
    DeviceResult Reset() override { return m_steps.Call("Reset"); }
    DeviceResult Unprepare() override {
        const DeviceResult result = m_steps.Call("Unprepare");
        if (result == kDeviceOk) {
            m_steps.script().inputBuffer = nullptr;
            m_steps.script().inputLength = 0;
        }
        return result;
    }
    DeviceResult Close() override {
        const DeviceResult result = m_steps.Call("Close");
        if (result == kDeviceOk && m_open) {
            m_open = false;
            --m_steps.script().openInputs;
        }
        return result;
    }

  private:
    Steps m_steps;
    bool m_open = false;
};

class ScriptedOutput final : public OutputDevice {
  public:
    explicit ScriptedOutput(std::shared_ptr<DeviceScript> script)
        : m_steps(std::move(script), "out.") {}
    ~ScriptedOutput() override {
        if (m_open) {
            --m_steps.script().openOutputs;
        }
    }
    ScriptedOutput(const ScriptedOutput&) = delete;
    ScriptedOutput& operator=(const ScriptedOutput&) = delete;

    DeviceResult Open(const WaveFormat& format) override {
        const DeviceResult result = m_steps.Call("Open");
        if (result == kDeviceOk) {
            m_open = true;
            ++m_steps.script().openOutputs;
            m_steps.script().outputFormat = format;
            m_steps.script().outputPaused = false;
        }
        return result;
    }
    DeviceResult Prepare(const std::uint8_t* data, std::uint32_t length) override {
        const DeviceResult result = m_steps.Call("Prepare");
        if (result == kDeviceOk) {
            m_steps.script().outputBuffer = data;
            m_steps.script().outputLength = length;
        }
        return result;
    }
    DeviceResult Write() override {
        const DeviceResult result = m_steps.Call("Write");
        if (result == kDeviceOk) {
            m_steps.script().outputPosition = 0;
        }
        return result;
    }
    DeviceResult Pause() override { return SetPaused("Pause", true); }
    DeviceResult Restart() override { return SetPaused("Restart", false); }
    DeviceResult GetPosition(DevicePosition& position) override {
        const DeviceResult result = m_steps.Call("GetPosition");
        position.bytes = m_steps.script().outputPosition;
        position.inBytes = m_steps.script().outputInBytes;
        return result;
    }
    DeviceResult Reset() override { return m_steps.Call("Reset"); }
    DeviceResult Unprepare() override {
        const DeviceResult result = m_steps.Call("Unprepare");
        if (result == kDeviceOk) {
            m_steps.script().outputBuffer = nullptr;
            m_steps.script().outputLength = 0;
        }
        return result;
    }
    DeviceResult Close() override {
        const DeviceResult result = m_steps.Call("Close");
        if (result == kDeviceOk && m_open) {
            m_open = false;
            --m_steps.script().openOutputs;
        }
        return result;
    }

  private:
    DeviceResult SetPaused(const char* step, bool paused) {
        const DeviceResult result = m_steps.Call(step);
        if (result == kDeviceOk) {
            m_steps.script().outputPaused = paused;
        }
        return result;
    }

    Steps m_steps;
    bool m_open = false;
};

}  // namespace

void DeviceScript::Capture(const std::vector<std::uint8_t>& bytes) {
    if (inputBuffer != nullptr && inputPosition < inputLength && !bytes.empty()) {
        const std::size_t room = inputLength - inputPosition;
        std::memcpy(inputBuffer + inputPosition, bytes.data(), std::min(room, bytes.size()));
    }
    inputPosition += static_cast<std::uint32_t>(bytes.size());
}

int DeviceScript::Count(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

std::unique_ptr<InputDevice> ScriptedDeviceFactory::CreateInput() {
    return std::make_unique<ScriptedInput>(m_script);
}

std::unique_ptr<OutputDevice> ScriptedDeviceFactory::CreateOutput() {
    return std::make_unique<ScriptedOutput>(m_script);
}

std::string ScriptedDeviceFactory::InputErrorText(DeviceResult code) {
    return "input error " + std::to_string(code);
}

std::string ScriptedDeviceFactory::OutputErrorText(DeviceResult code) {
    return "output error " + std::to_string(code);
}

ScopedScriptedDevices::ScopedScriptedDevices()
    : m_script(std::make_shared<DeviceScript>()),
      m_factory(std::make_shared<ScriptedDeviceFactory>(m_script)),
      m_replacement(DeviceFactorySeam(), m_factory) {}

ScopedScriptedDevices::~ScopedScriptedDevices() = default;

}  // namespace tavrel::testing
