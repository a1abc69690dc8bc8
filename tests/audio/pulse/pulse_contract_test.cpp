// The device contract held by the PulseAudio devices, on the private server.
#include "device_contract.h"

namespace tavrel::testing {

ContractDevices MakeContractDevices() {
    return {DeviceKind::Pulse, MakePlatformDeviceFactory(), nullptr};
}

}  // namespace tavrel::testing
