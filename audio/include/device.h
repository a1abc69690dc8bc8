// The wave device seam: the default input and output devices as the engine drives them.
// Each step returns 0 on success or a device error code, whose text comes from the factory.
// An implementation only performs the platform step; the engine decides when to call it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "seam.h"
#include "wave_format.h"

namespace tavrel {

using DeviceResult = std::uint32_t;
inline constexpr DeviceResult kDeviceOk = 0;

// A position as the device answered it: a byte count, or some other time format.
struct DevicePosition {
    bool inBytes = true;
    std::uint32_t bytes = 0;
};

class InputDevice {
  public:
    virtual ~InputDevice() = default;
    // Opens the system's default input with the given format.
    virtual DeviceResult Open(const WaveFormat& format) = 0;
    // Hands over the one capture buffer. The buffer stays valid until Unprepare succeeds.
    virtual DeviceResult Prepare(std::uint8_t* data, std::uint32_t length) = 0;
    virtual DeviceResult AddBuffer() = 0;
    virtual DeviceResult Start() = 0;
    // Bytes captured into the buffer since Start.
    virtual DeviceResult GetPosition(DevicePosition& position) = 0;
    // Stops the capture and hands the buffer back.
    virtual DeviceResult Reset() = 0;
    // Releases the buffer from the device.
    virtual DeviceResult Unprepare() = 0;
    virtual DeviceResult Close() = 0;
};

class OutputDevice {
  public:
    virtual ~OutputDevice() = default;
    // Opens the system's default output with the given format.
    virtual DeviceResult Open(const WaveFormat& format) = 0;
    // Hands over the one playback buffer (possibly of length 0). It stays valid until
    // Unprepare succeeds.
    virtual DeviceResult Prepare(const std::uint8_t* data, std::uint32_t length) = 0;
    virtual DeviceResult Write() = 0;
    virtual DeviceResult Pause() = 0;
    virtual DeviceResult Restart() = 0;
    // Bytes played since Write; reaches the buffer's length once all of it was heard.
    virtual DeviceResult GetPosition(DevicePosition& position) = 0;
    virtual DeviceResult Reset() = 0;
    virtual DeviceResult Unprepare() = 0;
    virtual DeviceResult Close() = 0;
};

class DeviceFactory {
  public:
    virtual ~DeviceFactory() = default;
    virtual std::unique_ptr<InputDevice> CreateInput() = 0;
    virtual std::unique_ptr<OutputDevice> CreateOutput() = 0;
    virtual std::string InputErrorText(DeviceResult code) = 0;
    virtual std::string OutputErrorText(DeviceResult code) = 0;
    // The devices one engine uses while it lives, sharing what is worth keeping between them
    // (a sound server connection); null when this factory's own devices serve as they are.
    virtual std::shared_ptr<DeviceFactory> ForOneEngine() { return nullptr; }
};

// The platform's devices (chosen by the build).
std::shared_ptr<DeviceFactory> MakePlatformDeviceFactory();

// The factory that engines constructed from now on use: the platform's unless replaced.
Seam<DeviceFactory>& DeviceFactorySeam();

}  // namespace tavrel
