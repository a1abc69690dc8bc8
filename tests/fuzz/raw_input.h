// LoadRaw reads a path; these give it the input without a file on disk where the system can.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wave_audio.h"

namespace tavrel::testing {

bool LoadRawFromMemory(WaveAudio& wave, const std::uint8_t* data, std::size_t size);

}  // namespace tavrel::testing
