// A component on scripted devices, with the client's states reachable in a few steps.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bstr_holder.h"
#include "record.h"
#include "scripted_device.h"
#include "uncounted_object.h"

namespace tavrel::testing {

inline constexpr std::uint32_t kFullCapture = 1'920'000;

// One component on its own scripted devices.
class RecordHarness {
  public:
    ScopedScriptedDevices devices;
    DeviceScript& script = devices.script();
    UncountedObject<CRecord> record;

    void Start(const std::u16string& key) { record.StartRecord(Bstr(key)); }
    void Play(const std::u16string& key) { record.PlayRecord(Bstr(key)); }

    // Records `samples` (16-bit values) under `key`.
    void RecordClip(const std::u16string& key, const std::vector<std::int16_t>& samples) {
        Start(key);
        Bytes bytes;
        for (std::int16_t s : samples) {
            const auto bits = static_cast<std::uint16_t>(s);
            bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
        }
        script.Capture(bytes);
        record.StopRecord();
    }

    void FillCapture() { script.Capture(Bytes(kFullCapture, 0x11)); }

    // The samples of a stored clip.
    std::vector<std::int32_t> Samples(const std::string& key) const {
        const Clip* clip = record.FindClip(key);
        if (clip == nullptr) {
            return {};
        }
        return std::vector<std::int32_t>(clip->samples.get(), clip->samples.get() + clip->count);
    }

    // Device calls other than position queries, so that ignored commands show as none.
    std::vector<std::string> ActingCalls() const {
        std::vector<std::string> acting;
        for (const std::string& call : script.calls) {
            if (call.find("GetPosition") == std::string::npos) {
                acting.push_back(call);
            }
        }
        return acting;
    }

  private:
    using Bytes = std::vector<std::uint8_t>;
};

class RecordFixture : public ::testing::Test, public RecordHarness {};

}  // namespace tavrel::testing
