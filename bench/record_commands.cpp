// Times the component's commands on the real sound server, and the CPU a 30-second capture
// costs this process. Run through bench/capture-cpu, which starts a private server and compares
// with parec capturing the same 30 seconds.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "com_platform.h"
#include "device.h"
#include "record.h"
#include "uncounted_object.h"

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

}  // namespace

int main() {
    BSTR key = SysAllocString(u"bench");
    tavrel::testing::UncountedObject<tavrel::CRecord> record;

    // What opening a device costs by itself: connecting to the server and making a stream.
    auto factory = tavrel::MakePlatformDeviceFactory();
    double connectMs = 0;
    for (int i = 0; i < 5; ++i) {
        auto device = factory->CreateInput();
        connectMs += TimeMs([&] { device->Open(record.Engine().GetFormat()); }) / 5;
        device->Close();
    }

    const double cpuBefore = CpuSeconds();
    const double startMs = TimeMs([&] { record.StartRecord(key); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30'300));
    const double stopMs = TimeMs([&] { record.StopRecord(); });
    const double captureCpu = CpuSeconds() - cpuBefore;
    const tavrel::Clip* clip = record.FindClip("bench");

    const double playMs = TimeMs([&] { record.PlayRecord(key); });
    record.StopPlay();
    SysFreeString(key);

    std::printf("device open (connect + stream): %.2f ms\n", connectMs);
    std::printf("StartRecord: %.2f ms (%.2f ms without the open)\n", startMs, startMs - connectMs);
    std::printf("StopRecord of a full 30-second capture (%d samples): %.2f ms\n",
                clip != nullptr ? clip->count : 0, stopMs);
    std::printf("PlayRecord of a 30-second clip: %.2f ms (%.2f ms without the open)\n", playMs,
                playMs - connectMs);
    std::printf("capture_cpu_seconds %.3f\n", captureCpu);
    // The commands' own costs against their 2 ms bound (the device open taken out).
    std::printf("ratio\tStopRecord of a full capture / 2 ms\t%.2f\t1\n", stopMs / 2);
    std::printf("ratio\tPlayRecord without the open / 2 ms\t%.2f\t1\n", (playMs - connectMs) / 2);
    return 0;
}
