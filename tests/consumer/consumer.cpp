// Uses every public operation of the engine, as a client project would.
#include <cstdio>
#include <filesystem>
#include <string>

#include "wave_audio.h"

int main() {
    tavrel::WaveAudio wave(1, 32000, 16);
    const std::string dir = std::filesystem::temp_directory_path().string();
    const std::string wav = dir + "/tavrel-consumer.wav";
    const std::string raw = dir + "/tavrel-consumer.raw";
    const std::int32_t samples[] = {0, 1000, -1000, 40000};
    std::uint8_t bytes[16] = {};
    std::int32_t back[4] = {};

    bool ok = wave.SetFormat(1, 32000, 16) && wave.CheckFormat(1, 32000, 16);
    wave.SetSamples(samples, 4);
    ok = ok && wave.GetSampleCount() == 4 && wave.GetBufferSize() == 8 && wave.GetBuffer();
    ok = ok && wave.GetSamples(back, 4) == 4 && wave.CopyBytes(bytes, 16) == 8;
    wave.SetBytes(bytes, 8);
    ok = ok && wave.SaveWave(wav, false) && wave.LoadWave(wav) && wave.SaveWave(wav, true);
    ok = ok && wave.SaveRaw(raw) && wave.LoadRaw(raw);
    ok = ok && wave.GetChannels() == 1 && wave.GetSamplesPerSec() == 32000 &&
         wave.GetBitsPerSample() == 16;
    // With or without a sound device: a device that cannot be had shows in the error text.
    wave.StartRecording(0.1);
    wave.IsRecording();
    ok = ok && wave.StopRecording();
    wave.Play();
    wave.Pause();
    wave.IsPaused();
    wave.Resume();
    wave.IsPlaying();
    ok = ok && wave.StopPlaying();
    wave.SetError(1, 0);
    ok = ok && wave.GetErrorText() == "Wave format mismatch.";
    wave.ClearError();
    ok = ok && wave.GetErrorText().empty() && wave.Reset();
    std::filesystem::remove(wav);
    std::filesystem::remove(raw);
    std::puts(ok ? "consumer: every operation answered" : "consumer: FAILED");
    return ok ? 0 : 1;
}
