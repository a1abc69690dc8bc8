// Engine throughput on a 30-second clip (960,000 samples at 32 kHz).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mulaw.h"
#include "sample_kernels.h"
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

// SetSamples reads its 3,840,000 bytes of 32-bit values as well: their copy is the other half of
// its floor.
void MemcpyOfTheInput(benchmark::State& state) {
    std::vector<std::uint8_t> from(4 * kSamples, 1), to(4 * kSamples);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(MemcpyOfTheInput);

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
    std::vector<std::uint8_t> out(2 * kSamples);
    for (auto _ : state) {
        tavrel::MuLawToPcm16Le(out.data(), in.data(), kSamples);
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

namespace {

// Keeps each benchmark's time per iteration while the console shows the usual table.
class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

// After the table, each figure as a ratio to the memcpy of the 1,920,000 bytes of 16-bit
// samples measured in this run (medians when the run repeats), one "ratio" line each for
// bench/run-all.
//
// TAVREL_BENCH_KERNELS (portable, avx2, avx512) measures that instruction set's kernels instead of
// the widest this processor runs; each figure names the kernels it was measured with.
int main(int argc, char** argv) {
    if (const char* name = std::getenv("TAVREL_BENCH_KERNELS"); name != nullptr && *name != 0) {
        if (!tavrel::ChooseSampleKernels(name)) {
            std::fprintf(stderr, "no %s kernels in this build or on this processor\n", name);
            return 2;
        }
    }
    const char* const kernels = tavrel::CurrentSampleKernels().name;
    std::printf("kernels: %s\n", kernels);
    std::fflush(stdout);  // ahead of the library's context lines on stderr
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto memcpy = reporter.times.find("MemcpyOfTheOutput_median");
    if (memcpy == reporter.times.end()) {
        memcpy = reporter.times.find("MemcpyOfTheOutput");
    }
    if (memcpy == reporter.times.end() || memcpy->second <= 0) {
        return 0;
    }
    const struct {
        const char* name;
        const char* figure;
        double limit;
    } figures[] = {
        {"SetSamplesCopyRule", "SetSamples, copy rule / memcpy", 4},
        {"SetSamplesScaleRule", "SetSamples, scale rule / memcpy", 4},
        {"Pcm16ToMuLaw", "Pcm16ToMuLaw / memcpy", 3},
        {"MuLawToPcm16", "MuLawToPcm16 / memcpy", 3},
    };
    // SetSamples against the copies of all it reads and all it writes.
    const auto input = [&] {
        auto time = reporter.times.find("MemcpyOfTheInput_median");
        return time != reporter.times.end() ? time : reporter.times.find("MemcpyOfTheInput");
    }();
    if (input != reporter.times.end() && input->second > 0) {
        const struct {
            const char* name;
            const char* rule;
        } setSamples[] = {{"SetSamplesCopyRule", "copy rule"},
                          {"SetSamplesScaleRule", "scale rule"}};
        for (const auto& [name, rule] : setSamples) {
            auto time = reporter.times.find(std::string(name) + "_median");
            if (time == reporter.times.end()) {
                time = reporter.times.find(name);
            }
            if (time != reporter.times.end()) {
                std::printf("ratio\tSetSamples, %s / memcpy in and out, %s\t%.2f\t2\n", rule,
                            kernels, time->second / (input->second + memcpy->second));
            }
        }
    }
    for (const auto& f : figures) {
        // With repetitions, the median of them.
        auto time = reporter.times.find(std::string(f.name) + "_median");
        if (time == reporter.times.end()) {
            time = reporter.times.find(f.name);
        }
        if (time != reporter.times.end()) {
            std::printf("ratio\t%s, %s\t%.2f\t%.0f\n", f.figure, kernels,
                        time->second / memcpy->second, f.limit);
        }
    }
    return 0;
}
