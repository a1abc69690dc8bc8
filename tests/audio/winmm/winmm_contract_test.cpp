// The device contract held by the winmm devices, with the private PulseAudio server.
#include "device_contract.h"

namespace tavrel::testing {

ContractDevices MakeContractDevices() {
    return {DeviceKind::Winmm, MakePlatformDeviceFactory(), nullptr};
}

}  // namespace tavrel::testing
