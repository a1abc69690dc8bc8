// Times the component's commands on the real sound server, and the CPU a 30-second capture
// costs this process. Run through bench/capture-cpu, which starts a private server and compares
// with parec capturing the same 30 seconds.
//
// Each command's time is split into the device's steps (timed by a wrapper around the platform's
// devices: opening, handing buffers over and back, stopping) and the engine's own work; the
// engine's parts (allocation, conversion, copy) are then timed alone on the same sizes.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bare_pulse_client.h"
#include "com_platform.h"
#include "device.h"
#include "owned_array.h"
#include "record.h"
#include "timed_devices.h"
#include "uncounted_object.h"
#include "wave_audio.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <typename F>
double TimeMs(F f) {
    const auto start = Clock::now();
    f();
    return Ms(Clock::now() - start);
}

// Keeps the compiler from leaving out writes to memory that is never read.
void Keep(const void* p) {
    asm volatile("" : : "r"(p) : "memory");
}

struct Split {
    double total;
    double open;        // the device's Open
    double device;      // the device's other steps
    std::string steps;  // each of them
    double ours() const { return total - open - device; }
};

void PrintSplit(const char* command, const Split& s) {
    std::printf("%s: %.2f ms = device open %.2f + device steps %.2f + engine %.2f\n", command,
                s.total, s.open, s.device, s.ours());
    std::printf("  device steps: %s\n", s.steps.c_str());
}

// The median of five runs.
template <typename F>
double MedianMs(F f) {
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        runs.push_back(TimeMs(f));
    }
    std::sort(runs.begin(), runs.end());
    return runs[2];
}

// The engine's parts alone, on a 30-second clip's sizes: a new array touched once (the page
// faults that StopRecord no longer pays: one run, as the allocator reuses the memory after), and
// the medians of five runs of the 16- to 32-bit conversion and of a copy into memory in use, and
// of sample fitting.
void PrintParts(int samples) {
    const auto n = static_cast<std::size_t>(samples);
    std::vector<std::uint8_t> pcm(2 * n, 1);
    std::vector<std::uint8_t> warmBytes(2 * n);
    std::vector<std::int32_t> warmSamples(n);
    const double fresh = TimeMs([&] {
        auto array = std::make_unique_for_overwrite<std::int32_t[]>(n);
        std::memset(array.get(), 0, 4 * n);
        Keep(array.get());
    });
    const double copy = MedianMs([&] {
        std::memcpy(warmBytes.data(), pcm.data(), pcm.size());
        Keep(warmBytes.data());
    });
    tavrel::WaveAudio wave(1, 32000, 16);
    wave.SetBytes(pcm.data(), static_cast<int>(pcm.size()));
    const double convert = MedianMs([&] {
        wave.GetSamples(warmSamples.data(), samples);
        Keep(warmSamples.data());
    });
    const double fit = MedianMs([&] { wave.SetSamples(warmSamples.data(), samples); });
    std::printf(
        "engine parts alone for %d samples: a new %zu-byte array touched once %.2f ms; "
        "medians of five: 16 to 32 bits %.2f ms, copy of %zu bytes %.2f ms, "
        "SetSamples %.2f ms\n",
        samples, 4 * n, fresh, convert, pcm.size(), copy, fit);
}

}  // namespace

int main() {
    // TAVREL_BENCH_MAPPING=pages|prefaulted|huge: the large arrays mapped that way instead of
    // the chosen one, to compare them on the real commands (the product never reads it).
    if (const char* mapping = std::getenv("TAVREL_BENCH_MAPPING")) {
        const std::string name = mapping;
        namespace memory = tavrel::memory;
        memory::ChooseMapping(name == "pages"        ? memory::Mapping::Pages
                              : name == "prefaulted" ? memory::Mapping::PagesPrefaulted
                              : name == "huge"       ? memory::Mapping::HugePages
                                                     : memory::Mapping::Chosen);
        std::printf("large arrays mapped: %s\n", mapping);
    }
    auto times = std::make_shared<tavrel::bench::StepTimes>();
    tavrel::ScopedReplacement<tavrel::DeviceFactory> timed(
        tavrel::DeviceFactorySeam(), std::make_shared<tavrel::bench::TimedDeviceFactory>(
                                         tavrel::MakePlatformDeviceFactory(), times));
    BSTR key = SysAllocString(u"bench");
    tavrel::testing::UncountedObject<tavrel::CRecord> record;

    const double cpuBefore = CpuSeconds();
    times->Clear();
    const double startMs = TimeMs([&] { record.StartRecord(key); });
    const Split start{startMs, times->Sum({"in.Open"}),
                      times->Sum({"in.GetPosition", "in.Prepare", "in.AddBuffer", "in.Start"}),
                      times->Describe()};
    const double cpuStarted = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(30'300));
    const double cpuStreamed = CpuSeconds() - cpuStarted;
    times->Clear();
    const double stopMs = TimeMs([&] { record.StopRecord(); });
    const Split stop{stopMs, 0,
                     times->Sum({"in.GetPosition", "in.Reset", "in.Unprepare", "in.Close"}),
                     times->Describe()};
    const double captureCpu = CpuSeconds() - cpuBefore;
    const tavrel::Clip* clip = record.FindClip("bench");
    const int samples = clip != nullptr ? clip->count : 0;

    times->Clear();
    const double playMs = TimeMs([&] { record.PlayRecord(key); });
    const Split play{playMs, times->Sum({"out.Open"}),
                     times->Sum({"out.GetPosition", "out.Prepare", "out.Write", "out.Restart"}),
                     times->Describe()};
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    times->Clear();
    const double pauseMs = TimeMs([&] { record.PausePlay(); });
    const std::string pauseSteps = times->Describe();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    times->Clear();
    const double resumeMs = TimeMs([&] { record.ResumePlay(); });
    const std::string resumeSteps = times->Describe();
    record.StopPlay();

    // The same object again: its connection is kept, and its arrays cost what the first did.
    times->Clear();
    const double secondStartMs = TimeMs([&] { record.StartRecord(key); });
    const std::string secondStartSteps = times->Describe();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    record.StopRecord();
    SysFreeString(key);
    const tavrel::bench::BareClientFloors bare = tavrel::bench::MeasureBareClient();

    PrintSplit("StartRecord", start);
    std::printf("StopRecord of a full 30-second capture: %d samples\n", samples);
    PrintSplit("StopRecord", stop);
    PrintSplit("PlayRecord", play);
    PrintParts(samples);
    std::printf("capture_cpu_seconds %.4f\n", captureCpu);
    std::printf("streaming_cpu_seconds %.4f\n", cpuStreamed);
    std::printf("PausePlay %.2f ms, ResumePlay %.2f ms, second StartRecord %.2f ms\n", pauseMs,
                resumeMs, secondStartMs);
    std::printf("  device steps: PausePlay %s; ResumePlay %s; second StartRecord %s\n",
                pauseSteps.c_str(), resumeSteps.c_str(), secondStartSteps.c_str());
    std::printf("ratio\tStopRecord of a full capture / 1.5 ms\t%.2f\t1\n", stop.total / 1.5);
    std::printf("ratio\tsecond StartRecord / first\t%.2f\t1.2\n", secondStartMs / start.total);
    if (bare.measured) {
        // Against a connected libpulse client's round trip on the same server, in this run.
        std::printf("bare client: uncork record %.3f ms, uncork playback %.3f ms, cork %.3f ms\n",
                    bare.uncorkRecordMs, bare.uncorkPlayMs, bare.corkPlayMs);
        std::printf(
            "bare client: a running record stream made %.3f ms, a playback stream %.3f ms\n",
            bare.createRecordMs, bare.createPlayMs);
        std::printf("ratio\tsecond StartRecord / bare record stream made\t%.2f\t1.3\n",
                    secondStartMs / bare.createRecordMs);
        std::printf("ratio\tPlayRecord's device open / bare playback stream made\t%.2f\t1.3\n",
                    play.open / bare.createPlayMs);
        std::printf("ratio\tsecond StartRecord / bare uncork\t%.2f\t1.3\n",
                    secondStartMs / bare.uncorkRecordMs);
        std::printf("ratio\tPlayRecord / bare uncork\t%.2f\t1.3\n", play.total / bare.uncorkPlayMs);
        std::printf("ratio\tPausePlay / bare cork\t%.2f\t1.3\n", pauseMs / bare.corkPlayMs);
        std::printf("ratio\tResumePlay / bare uncork\t%.2f\t1.3\n", resumeMs / bare.uncorkPlayMs);
    }
    return 0;
}
