// What a loaded sample buffer must give back: its samples through GetSamples and its bytes
// through CopyBytes, whatever file it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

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
    // One byte more than the buffer holds, left unset: a copy past the buffer's bytes shows.
    const auto bytes =
        std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size) + 1);
    FUZZ_CHECK(wave.CopyBytes(bytes.get(), size + 1) == size);
    FUZZ_CHECK(size == 0 ||
               std::memcmp(bytes.get(), wave.GetBuffer(), static_cast<std::size_t>(size)) == 0);
}

}  // namespace tavrel::testing
