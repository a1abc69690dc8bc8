#include "scripted_device.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace tavrel::testing {
namespace {

class Steps {
  public:
    Steps(std::shared_ptr<DeviceScript> script, std::string prefix)
        : m_script(std::move(script)), m_prefix(std::move(prefix)) {}

    // Logs the call; the planned failure if there is one, else the state's refusal.
    DeviceResult Call(const char* step, bool allowed = true) {
        const std::string name = m_prefix + step;
        m_script->calls.push_back(name);
        if (const std::optional<int> fault = m_script->faults.Fault(name)) {
            return *fault != 0 ? static_cast<DeviceResult>(*fault) : 1;
        }
        return allowed ? kDeviceOk : kScriptedRefused;
    }
    DeviceScript& script() { return *m_script; }

  private:
    std::shared_ptr<DeviceScript> m_script;
    std::string m_prefix;
};

// The one buffer's state, as the real devices keep it.
struct BufferState {
    bool open = false;
    bool prepared = false;
    bool queued = false;
};

class ScriptedInput final : public InputDevice {
  public:
    explicit ScriptedInput(std::shared_ptr<DeviceScript> script)
        : m_steps(std::move(script), "in.") {}
    ~ScriptedInput() override {
        if (m_state.open) {
            --m_steps.script().openInputs;
        }
    }
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    DeviceResult Open(const WaveFormat& format) override {
        const DeviceResult result = m_steps.Call("Open", !m_state.open);
        if (result == kDeviceOk) {
            m_state.open = true;
            ++m_steps.script().openInputs;
            m_steps.script().inputFormat = format;
        }
        return result;
    }
    DeviceResult Prepare(std::uint8_t* data, std::uint32_t length) override {
        const DeviceResult result = m_steps.Call("Prepare", m_state.open && !m_state.queued);
        if (result == kDeviceOk) {
            m_state.prepared = true;
            m_steps.script().inputBuffer = data;
            m_steps.script().inputLength = length;
        }
        return result;
    }
    DeviceResult AddBuffer() override {
        const DeviceResult result =
            m_steps.Call("AddBuffer", m_state.open && m_state.prepared && !m_state.queued);
        if (result == kDeviceOk) {
            m_state.queued = true;
        }
        return result;
    }
    DeviceResult Start() override {
        const DeviceResult result = m_steps.Call("Start", m_state.open);
        if (result == kDeviceOk) {
            m_steps.script().inputPosition = 0;
        }
        return result;
    }
    DeviceResult GetPosition(DevicePosition& position) override {
        const DeviceResult result = m_steps.Call("GetPosition", m_state.open);
        position.bytes = m_steps.script().inputPosition;
        position.inBytes = m_steps.script().inputInBytes;
        return result;
    }
    DeviceResult Reset() override {
        const DeviceResult result = m_steps.Call("Reset", m_state.open);
        if (result == kDeviceOk) {
            m_state.queued = false;
        }
        return result;
    }
    // A buffer still being filled is not handed back; a full one is.
    DeviceResult Unprepare() override {
        const DeviceScript& script = m_steps.script();
        const bool filling = m_state.queued && script.inputPosition < script.inputLength;
        const DeviceResult result = m_steps.Call("Unprepare", !filling);
        if (result == kDeviceOk) {
            m_state.prepared = false;
            m_state.queued = false;
            m_steps.script().inputBuffer = nullptr;
            m_steps.script().inputLength = 0;
        }
        return result;
    }
    DeviceResult Close() override {
        const DeviceResult result = m_steps.Call("Close");
        if (result == kDeviceOk && m_state.open) {
            m_state = BufferState{};
            --m_steps.script().openInputs;
        }
        return result;
    }

  private:
    Steps m_steps;
    BufferState m_state;
};

class ScriptedOutput final : public OutputDevice {
  public:
    explicit ScriptedOutput(std::shared_ptr<DeviceScript> script)
        : m_steps(std::move(script), "out.") {}
    ~ScriptedOutput() override {
        if (m_state.open) {
            --m_steps.script().openOutputs;
        }
    }
    ScriptedOutput(const ScriptedOutput&) = delete;
    ScriptedOutput& operator=(const ScriptedOutput&) = delete;

    DeviceResult Open(const WaveFormat& format) override {
        const DeviceResult result = m_steps.Call("Open", !m_state.open);
        if (result == kDeviceOk) {
            m_state.open = true;
            ++m_steps.script().openOutputs;
            m_steps.script().outputFormat = format;
            m_steps.script().outputPaused = false;
        }
        return result;
    }
    DeviceResult Prepare(const std::uint8_t* data, std::uint32_t length) override {
        const DeviceResult result = m_steps.Call("Prepare", m_state.open && !m_state.queued);
        if (result == kDeviceOk) {
            m_state.prepared = true;
            m_steps.script().outputBuffer = data;
            m_steps.script().outputLength = length;
        }
        return result;
    }
    DeviceResult Write() override {
        const DeviceResult result =
            m_steps.Call("Write", m_state.open && m_state.prepared && !m_state.queued);
        if (result == kDeviceOk) {
            m_state.queued = true;
            m_steps.script().outputPosition = 0;
        }
        return result;
    }
    DeviceResult Pause() override { return SetPaused("Pause", true); }
    DeviceResult Restart() override { return SetPaused("Restart", false); }
    DeviceResult GetPosition(DevicePosition& position) override {
        const DeviceResult result = m_steps.Call("GetPosition", m_state.open);
        position.bytes = m_steps.script().outputPosition;
        position.inBytes = m_steps.script().outputInBytes;
        return result;
    }
    DeviceResult Reset() override {
        const DeviceResult result = m_steps.Call("Reset", m_state.open);
        if (result == kDeviceOk) {
            m_state.queued = false;
        }
        return result;
    }
    // A buffer still playing is not handed back; one played to its end is.
    DeviceResult Unprepare() override {
        const DeviceScript& script = m_steps.script();
        const bool playing = m_state.queued && script.outputPosition < script.outputLength;
        const DeviceResult result = m_steps.Call("Unprepare", !playing);
        if (result == kDeviceOk) {
            m_state.prepared = false;
            m_state.queued = false;
            m_steps.script().outputBuffer = nullptr;
            m_steps.script().outputLength = 0;
        }
        return result;
    }
    DeviceResult Close() override {
        const DeviceResult result = m_steps.Call("Close");
        if (result == kDeviceOk && m_state.open) {
            m_state = BufferState{};
            --m_steps.script().openOutputs;
        }
        return result;
    }

  private:
    DeviceResult SetPaused(const char* step, bool paused) {
        const DeviceResult result = m_steps.Call(step, m_state.open);
        if (result == kDeviceOk) {
            m_steps.script().outputPaused = paused;
        }
        return result;
    }

    Steps m_steps;
    BufferState m_state;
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
