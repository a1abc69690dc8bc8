#include <mutex>

#include "device.h"

namespace tavrel {
namespace {

std::mutex& FactoryLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<DeviceFactory>& CurrentFactorySlot() {
    static std::shared_ptr<DeviceFactory> factory;
    return factory;
}

}  // namespace

std::shared_ptr<DeviceFactory> CurrentDeviceFactory() {
    std::lock_guard<std::mutex> guard(FactoryLock());
    auto& slot = CurrentFactorySlot();
    if (!slot) {
        slot = MakePlatformDeviceFactory();
    }
    return slot;
}

std::shared_ptr<DeviceFactory> SetCurrentDeviceFactory(std::shared_ptr<DeviceFactory> factory) {
    std::lock_guard<std::mutex> guard(FactoryLock());
    auto& slot = CurrentFactorySlot();
    auto previous = slot ? slot : MakePlatformDeviceFactory();
    slot = factory ? std::move(factory) : MakePlatformDeviceFactory();
    return previous;
}

}  // namespace tavrel
