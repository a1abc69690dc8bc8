// Fuzz target: LoadWave on arbitrary bytes must fail cleanly or load, never touch memory it
// does not own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "wave_audio.h"

namespace {

const std::string& ScratchPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() /
         ("tavrel-fuzz-" + std::to_string(std::random_device{}()) + ".wav"))
            .string();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchPath();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    tavrel::WaveAudio wave(1, 32000, 16);
    if (wave.LoadWave(path)) {
        std::int32_t samples[64];
        wave.GetSamples(samples, 64);
        const int count = wave.GetSampleCount();
        if (count < 0 || wave.GetBufferSize() < 0) {
            __builtin_trap();
        }
    }
    std::remove(path.c_str());
    return 0;
}
