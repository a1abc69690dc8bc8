/*
 * Keeps one process-wide factory seam, constructed on the first DeviceFactorySeam call.
 */
#include "device.h"

namespace tavrel {

Seam<DeviceFactory>& DeviceFactorySeam() {
    static Seam<DeviceFactory> seam(MakePlatformDeviceFactory);
    return seam;
}

}  // namespace tavrel
