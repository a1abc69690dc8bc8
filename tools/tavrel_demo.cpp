// The engine at work: writes a tone to a WAVE file, reads it back and reports what it found.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "wave_audio.h"

int main(int argc, char** argv) {
    const std::string path =
        argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "tavrel-demo.wav").string();
    constexpr int kRate = 32000;
    constexpr double kPi = 3.14159265358979323846;
    std::vector<std::int32_t> tone(kRate);  // one second of 440 Hz
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<std::int32_t>(
            std::lround(12000.0 * std::sin(2.0 * kPi * 440.0 * static_cast<double>(i) / kRate)));
    }

    tavrel::WaveAudio writer(1, kRate, 16);
    writer.SetSamples(tone.data(), static_cast<int>(tone.size()));
    if (!writer.SaveWave(path, false)) {
        std::fprintf(stderr, "could not write %s: %s\n", path.c_str(),
                     writer.GetErrorText().c_str());
        return 1;
    }
    std::printf("wrote %d samples of a 440 Hz tone to %s\n", writer.GetSampleCount(),
                path.c_str());

    tavrel::WaveAudio reader(1, kRate, 16);
    if (!reader.LoadWave(path)) {
        std::fprintf(stderr, "could not read %s: %s\n", path.c_str(),
                     reader.GetErrorText().c_str());
        return 1;
    }
    std::vector<std::int32_t> back(static_cast<std::size_t>(reader.GetSampleCount()));
    reader.GetSamples(back.data(), static_cast<int>(back.size()));
    int crossings = 0;
    for (std::size_t i = 1; i < back.size(); ++i) {
        crossings += (back[i - 1] < 0) != (back[i] < 0) ? 1 : 0;
    }
    const double seconds = static_cast<double>(back.size()) / reader.GetSamplesPerSec();
    std::printf("read back %zu samples (%u channel, %u Hz, %u bits): %.1f s, about %.0f Hz, %s\n",
                back.size(), reader.GetChannels(), reader.GetSamplesPerSec(),
                reader.GetBitsPerSample(), seconds, crossings / 2.0 / seconds,
                back == tone ? "identical to what was written" : "DIFFERENT from what was written");
    return back == tone ? 0 : 1;
}
