// The platform's wave devices on Linux: libpulse's asynchronous API with its threaded main
// loop. Each device object owns one connection (main loop thread and context) from Open to
// Close; nothing is shared between devices and nothing outlives Close.
//
// Error codes are libpulse's PA_ERR_* values and their texts pa_strerror's, so that the
// engine's error text is the library's own (for example "Connection refused" when no server
// can be reached).
#include <memory>
#include <string>

#include "device.h"
#include "device_pulse_connection.h"
#include "device_pulse_input.h"
#include "device_pulse_output.h"

namespace tavrel {
namespace {

class PulseDeviceFactory final : public DeviceFactory {
  public:
    std::unique_ptr<InputDevice> CreateInput() override {
        return std::make_unique<pulse::PulseInput>();
    }
    std::unique_ptr<OutputDevice> CreateOutput() override {
        return std::make_unique<pulse::PulseOutput>();
    }
    std::string InputErrorText(DeviceResult code) override { return pulse::ErrorText(code); }
    std::string OutputErrorText(DeviceResult code) override { return pulse::ErrorText(code); }
};

}  // namespace

std::shared_ptr<DeviceFactory> MakePlatformDeviceFactory() {
    return std::make_shared<PulseDeviceFactory>();
}

}  // namespace tavrel
