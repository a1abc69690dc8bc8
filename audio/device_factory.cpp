#include "device.h"
#include "immortal.h"

namespace tavrel {

Seam<DeviceFactory>& DeviceFactorySeam() {
    static Immortal<Seam<DeviceFactory>> seam(MakePlatformDeviceFactory);
    return seam.get();
}

}  // namespace tavrel
