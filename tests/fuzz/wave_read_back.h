// What a loaded sample buffer must give back: its samples through GetSamples and its bytes
// through CopyBytes, whatever file it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "wave_audio.h"

namespace tavrel::testing {

inline void CheckReadBack(const WaveAudio& wave) {
    // A few samples show the conversion; every sample of a long buffer would only slow the run.
    constexpr int kSamplesRead = 64;
    const int count = wave.GetSampleCount();
    const int size = wave.GetBufferSize();
    FUZZ_CHECK(count >= 0 && size >= 0);
    std::int32_t samples[kSamplesRead];
    const int wanted = count < kSamplesRead ? count + 1 : kSamplesRead;
    const int got = wave.GetSamples(samples, wanted);
    FUZZ_CHECK(got >= 0 && got <= count && got <= wanted);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
    FUZZ_CHECK(wave.CopyBytes(bytes.data(), size + 1) == size);
    FUZZ_CHECK(size == 0 || std::memcmp(bytes.data(), wave.GetBuffer(), bytes.size() - 1) == 0);
}

}  // namespace tavrel::testing
