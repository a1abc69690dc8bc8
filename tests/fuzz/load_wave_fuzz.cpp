// Fuzz target: LoadWave on arbitrary bytes, from memory, must fail cleanly or load; what it
// loaded must read back through GetSamples and CopyBytes, and save and load again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "memory_chunk_file.h"
#include "wave_audio.h"
#include "wave_read_back.h"

namespace {

tavrel::MemoryChunkFiles& Files() {
    static const auto files = [] {
        auto made = std::make_shared<tavrel::MemoryChunkFiles>();
        tavrel::ChunkFilesSeam().Replace(made);
        return made;
    }();
    return *files;
}

// A saved PCM file is read back as the same format and the same bytes.
void SaveAndReload(tavrel::WaveAudio& wave) {
    if (!wave.SaveWave("saved.wav", false)) {
        return;
    }
    tavrel::WaveAudio again(1, 32000, 16);
    FUZZ_CHECK(again.LoadWave("saved.wav"));
    FUZZ_CHECK(again.GetBufferSize() == wave.GetBufferSize());
    FUZZ_CHECK(again.GetChannels() == wave.GetChannels());
    FUZZ_CHECK(again.GetSamplesPerSec() == wave.GetSamplesPerSec());
    FUZZ_CHECK(again.GetBitsPerSample() == wave.GetBitsPerSample());
    FUZZ_CHECK(wave.GetBufferSize() == 0 ||
               std::memcmp(again.GetBuffer(), wave.GetBuffer(),
                           static_cast<std::size_t>(wave.GetBufferSize())) == 0);
    if (wave.GetBufferSize() <= 1024) {
        wave.SaveWave("saved-mulaw.wav", true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Files().Put("input.wav", std::vector<std::uint8_t>(data, data + size));
    tavrel::WaveAudio wave(1, 32000, 16);
    if (wave.LoadWave("input.wav")) {
        tavrel::testing::CheckReadBack(wave);
        SaveAndReload(wave);
    }
    return 0;
}
