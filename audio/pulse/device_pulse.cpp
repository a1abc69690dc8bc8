// The platform's wave devices on Linux: libpulse's asynchronous API with its threaded main
// loop. The devices of one engine share one connection (main loop thread and context), made at
// the first open and kept while the engine lives (ForOneEngine); a device made by the factory
// itself owns one from Open to Close.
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
#include "device_pulse_session.h"

namespace tavrel {
namespace {

class PulseDeviceFactory final : public DeviceFactory {
  public:
    explicit PulseDeviceFactory(std::shared_ptr<pulse::Session> session = nullptr)
        : m_session(std::move(session)) {}

    std::unique_ptr<InputDevice> CreateInput() override {
        return std::make_unique<pulse::PulseInput>(m_session);
    }
    std::unique_ptr<OutputDevice> CreateOutput() override {
        return std::make_unique<pulse::PulseOutput>(m_session);
    }
    std::shared_ptr<DeviceFactory> ForOneEngine() override {
        return std::make_shared<PulseDeviceFactory>(std::make_shared<pulse::Session>());
    }
    std::string InputErrorText(DeviceResult code) override { return pulse::ErrorText(code); }
    std::string OutputErrorText(DeviceResult code) override { return pulse::ErrorText(code); }

  private:
    std::shared_ptr<pulse::Session> m_session;  // null: each device connects on its own
};

}  // namespace

std::shared_ptr<DeviceFactory> MakePlatformDeviceFactory() {
    return std::make_shared<PulseDeviceFactory>();
}

}  // namespace tavrel
