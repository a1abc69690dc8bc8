// Engine throughput on a 30-second clip (960,000 samples at 32 kHz).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "mulaw.h"
#include "wave_audio.h"

namespace {

constexpr int kSamples = 960'000;

std::vector<std::int32_t> Tone(std::int32_t amplitude) {
    std::vector<std::int32_t> samples(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        samples[static_cast<std::size_t>(i)] = (i % 64 - 32) * (amplitude / 32);
    }
    return samples;
}

void SetSamplesCopyRule(benchmark::State& state) {
    tavrel::WaveAudio wave(1, 32000, 16);
    const auto samples = Tone(30000);
    for (auto _ : state) {
        wave.SetSamples(samples.data(), kSamples);
        benchmark::DoNotOptimize(wave.GetBuffer());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(SetSamplesCopyRule);

void SetSamplesScaleRule(benchmark::State& state) {
    tavrel::WaveAudio wave(1, 32000, 16);
    const auto samples = Tone(100000);
    for (auto _ : state) {
        wave.SetSamples(samples.data(), kSamples);
        benchmark::DoNotOptimize(wave.GetBuffer());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(SetSamplesScaleRule);

// The floor: copying the same 1,920,000 output bytes.
void MemcpyOfTheOutput(benchmark::State& state) {
    std::vector<std::uint8_t> from(2 * kSamples, 1), to(2 * kSamples);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(MemcpyOfTheOutput);

void Pcm16ToMuLaw(benchmark::State& state) {
    std::vector<std::int16_t> in(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        in[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 7);
    }
    std::vector<std::uint8_t> out(kSamples);
    for (auto _ : state) {
        tavrel::Pcm16ToMuLaw(out.data(), in.data(), kSamples);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(Pcm16ToMuLaw);

void MuLawToPcm16(benchmark::State& state) {
    std::vector<std::uint8_t> in(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        in[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    std::vector<std::int16_t> out(kSamples);
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            out[static_cast<std::size_t>(i)] =
                tavrel::MuLawToLinear(in[static_cast<std::size_t>(i)]);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(MuLawToPcm16);

std::string ScratchFile() {
    return (std::filesystem::temp_directory_path() / "tavrel-bench.wav").string();
}

void SaveWave30s(benchmark::State& state) {
    tavrel::WaveAudio wave(1, 32000, 16);
    const auto samples = Tone(30000);
    wave.SetSamples(samples.data(), kSamples);
    const std::string path = ScratchFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(wave.SaveWave(path, state.range(0) != 0));
    }
    std::filesystem::remove(path);
}
BENCHMARK(SaveWave30s)->Arg(0)->Arg(1)->ArgName("mulaw");

void LoadWave30s(benchmark::State& state) {
    tavrel::WaveAudio wave(1, 32000, 16);
    const auto samples = Tone(30000);
    wave.SetSamples(samples.data(), kSamples);
    const std::string path = ScratchFile();
    wave.SaveWave(path, state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(wave.LoadWave(path));
    }
    std::filesystem::remove(path);
}
BENCHMARK(LoadWave30s)->Arg(0)->Arg(1)->ArgName("mulaw");

}  // namespace
