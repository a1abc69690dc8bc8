// Fuzz target: LoadWave on arbitrary bytes, from memory, must fail cleanly or load; what it
// loaded must read back through GetSamples and CopyBytes, and save and load again unchanged.
// Bytes that are no RIFF file also go through LoadRaw.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "memory_chunk_file.h"
#include "raw_input.h"
#include "wave_audio.h"

namespace {

constexpr int kSamplesRead = 64;

tavrel::MemoryChunkFiles& Files() {
    static const auto files = [] {
        auto made = std::make_shared<tavrel::MemoryChunkFiles>();
        tavrel::SetCurrentChunkFiles(made);
        return made;
    }();
    return *files;
}

void ReadBack(const tavrel::WaveAudio& wave) {
    const int count = wave.GetSampleCount();
    const int size = wave.GetBufferSize();
    FUZZ_CHECK(count >= 0 && size >= 0);
    // A few samples show the conversion; every sample of a long buffer would only slow the run.
    std::int32_t samples[kSamplesRead];
    const int wanted = count < kSamplesRead ? count + 1 : kSamplesRead;
    const int got = wave.GetSamples(samples, wanted);
    FUZZ_CHECK(got >= 0 && got <= count && got <= wanted);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
    FUZZ_CHECK(wave.CopyBytes(bytes.data(), size + 1) == size);
    FUZZ_CHECK(size == 0 || std::memcmp(bytes.data(), wave.GetBuffer(), bytes.size() - 1) == 0);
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
        ReadBack(wave);
        SaveAndReload(wave);
    }
    if (size < 4 || std::memcmp(data, "RIFF", 4) != 0) {
        tavrel::WaveAudio raw(1, 32000, 16);
        if (tavrel::testing::LoadRawFromMemory(raw, data, size)) {
            FUZZ_CHECK(raw.GetBufferSize() == static_cast<int>(size));
            ReadBack(raw);
        }
    }
    return 0;
}
