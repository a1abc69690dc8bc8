// The device contract held by the scripted devices.
#include "device_contract.h"
#include "scripted_device.h"

namespace tavrel::testing {

ContractDevices MakeContractDevices() {
    auto script = std::make_shared<DeviceScript>();
    return {DeviceKind::Scripted, std::make_shared<ScriptedDeviceFactory>(script), [script] {
                script->inputPosition = script->inputLength;
                script->outputPosition = script->outputLength;
            }};
}

}  // namespace tavrel::testing
