// Devices for a build without a sound backend: every open fails with a clear text.
#include "device.h"

namespace tavrel {
namespace {

// Any nonzero value means failure to callers; Text recognises this one.
constexpr DeviceResult kNoBackend = 1;
constexpr const char* kNoBackendText = "No sound device support was built into this program.";

// Steps that need a device fail, while Reset, Unprepare and Close succeed, so cleaning up after a
// failed Open adds no second error. Prepare keeps no pointer to the buffer, and GetPosition leaves
// its argument as it was.
class UnavailableInput final : public InputDevice {
  public:
    DeviceResult Open(const WaveFormat&) override { return kNoBackend; }
    DeviceResult Prepare(std::uint8_t*, std::uint32_t) override { return kNoBackend; }
    DeviceResult AddBuffer() override { return kNoBackend; }
    DeviceResult Start() override { return kNoBackend; }
    DeviceResult GetPosition(DevicePosition&) override { return kNoBackend; }
    DeviceResult Reset() override { return kDeviceOk; }
    DeviceResult Unprepare() override { return kDeviceOk; }
    DeviceResult Close() override { return kDeviceOk; }
};

// Splits its steps as the input does: Pause and Restart fail too, the three cleanup steps succeed.
class UnavailableOutput final : public OutputDevice {
  public:
    DeviceResult Open(const WaveFormat&) override { return kNoBackend; }
    DeviceResult Prepare(const std::uint8_t*, std::uint32_t) override { return kNoBackend; }
    DeviceResult Write() override { return kNoBackend; }
    DeviceResult Pause() override { return kNoBackend; }
    DeviceResult Restart() override { return kNoBackend; }
    DeviceResult GetPosition(DevicePosition&) override { return kNoBackend; }
    DeviceResult Reset() override { return kDeviceOk; }
    DeviceResult Unprepare() override { return kDeviceOk; }
    DeviceResult Close() override { return kDeviceOk; }
};

// Creating a device succeeds; the lack of a backend shows only at Open, whose code then goes
// through Text.
class UnavailableFactory final : public DeviceFactory {
  public:
    std::unique_ptr<InputDevice> CreateInput() override {
        return std::make_unique<UnavailableInput>();
    }
    std::unique_ptr<OutputDevice> CreateOutput() override {
        return std::make_unique<UnavailableOutput>();
    }
    std::string InputErrorText(DeviceResult code) override { return Text(code); }
    std::string OutputErrorText(DeviceResult code) override { return Text(code); }

  private:
    static std::string Text(DeviceResult code) {
        // Every code other than kNoBackend, 0 included, gets the general text.
        return code == kNoBackend ? kNoBackendText : "Unknown sound device error.";
    }
};

}  // namespace

// DeviceFactorySeam refers to this function by name, so a program must link exactly one definition
// of it.
std::shared_ptr<DeviceFactory> MakePlatformDeviceFactory() {
    return std::make_shared<UnavailableFactory>();
}

}  // namespace tavrel
