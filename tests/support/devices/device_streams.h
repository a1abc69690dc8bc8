// Opening a device's stream and tearing it down, as the device tests do around what they check:
// each step's result checked, the failing step named.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "device.h"

namespace tavrel::testing {

namespace detail {

// Adds the step to `result` if it failed; false then.
inline bool Checked(::testing::AssertionResult& result, const char* step, DeviceResult code) {
    if (code == kDeviceOk) {
        return true;
    }
    if (result) {
        result = ::testing::AssertionFailure();
    }
    result << step << " returned " << code << "; ";
    return false;
}

}  // namespace detail

// Open, Prepare, AddBuffer, Start: the capture runs. Stops at the first step that fails.
inline ::testing::AssertionResult StartCapture(InputDevice& device, const WaveFormat& format,
                                               std::uint8_t* data, std::uint32_t length) {
    auto result = ::testing::AssertionSuccess();
    detail::Checked(result, "Open", device.Open(format)) &&
        detail::Checked(result, "Prepare", device.Prepare(data, length)) &&
        detail::Checked(result, "AddBuffer", device.AddBuffer()) &&
        detail::Checked(result, "Start", device.Start());
    return result;
}

// Open, Prepare, Write: the playback runs. Stops at the first step that fails.
inline ::testing::AssertionResult StartPlayback(OutputDevice& device, const WaveFormat& format,
                                                const std::uint8_t* data, std::uint32_t length) {
    auto result = ::testing::AssertionSuccess();
    detail::Checked(result, "Open", device.Open(format)) &&
        detail::Checked(result, "Prepare", device.Prepare(data, length)) &&
        detail::Checked(result, "Write", device.Write());
    return result;
}

// Reset, Unprepare, Close, each tried whatever the one before it returned.
template <class Device>
::testing::AssertionResult Stop(Device& device) {
    auto result = ::testing::AssertionSuccess();
    detail::Checked(result, "Reset", device.Reset());
    detail::Checked(result, "Unprepare", device.Unprepare());
    detail::Checked(result, "Close", device.Close());
    return result;
}

}  // namespace tavrel::testing
