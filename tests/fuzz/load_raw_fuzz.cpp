// Fuzz target: LoadRaw takes any bytes as they are; the buffer must hold exactly them and read
// back through GetSamples and CopyBytes. Apart from the WAVE target, whose speed the memory
// file's system calls would halve.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "raw_input.h"
#include "wave_audio.h"
#include "wave_read_back.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrel::WaveAudio raw(1, 32000, 16);
    if (tavrel::testing::LoadRawFromMemory(raw, data, size)) {
        FUZZ_CHECK(raw.GetBufferSize() == static_cast<int>(size));
        tavrel::testing::CheckReadBack(raw);
    }
    return 0;
}
