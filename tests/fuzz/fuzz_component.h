// The component in a fuzz target's process: its type library registered in a registry of the
// process's own (removed at exit), scripted devices, and a Save dialog that is always
// cancelled, so that no call waits for a person, a sound server or an encoder.
#pragma once

#include "com_platform.h"
#include "scripted_device.h"

namespace tavrel::testing {

// A new Record object's IDispatch; the caller releases it.
IDispatch* CreateFuzzRecord();
// The devices every Record object of the process uses.
DeviceScript& FuzzDevices();
// The module's count of live objects and locks: 0 once every object is released.
long FuzzModuleLocks();

}  // namespace tavrel::testing
