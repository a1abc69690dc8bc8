// The device contract: one table of cases for the steps of the device seam (device.h), run
// against every implementation of it, so that the scripted double is no laxer than the real
// devices. Each test program that links device_contract.cpp defines ContractDevices().
#pragma once

#include <functional>
#include <memory>

#include "device.h"

namespace tavrel::testing {

enum class DeviceKind { Scripted, Pulse, Winmm };

struct ContractDevices {
    DeviceKind kind;
    std::shared_ptr<DeviceFactory> factory;
    // Fills the input's buffer and plays the output's to its end: for devices with no clock of
    // their own; null where time does it.
    std::function<void()> finishBuffers;
};

// The devices this test program holds to the contract.
ContractDevices MakeContractDevices();

}  // namespace tavrel::testing
