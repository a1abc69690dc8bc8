// The page cost of the arrays that StopRecord and PlayRecord make, under one way of mapping
// them (argv[1]: chosen, huge, pages, prefaulted), in this fresh process: each line gives the
// milliseconds of making and filling them, the first time and again. Run through
// bench/array-mapping, which runs every mapping in fresh processes and takes medians.
//
// StopRecord of a 30-second capture: the engine's 1,920,000-byte copy of the capture and the
// clip's 960,000 32-bit samples; PlayRecord: the engine's buffer set from the clip and the copy
// the device plays.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "owned_array.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavrel::OwnedArray;
namespace memory = tavrel::memory;

constexpr std::size_t kSamples = 960'000;

void Keep(const void* p) {
    asm volatile("" : : "r"(p) : "memory");
}

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Round {
    double stopMs;
    double playMs;
};

Round OneRound() {
    auto capture = OwnedArray<std::uint8_t>::Make(2 * kSamples, true);
    std::memset(capture.get(), 1, capture.size());  // the capture, before the command

    auto start = Clock::now();
    auto kept = OwnedArray<std::uint8_t>::Make(2 * kSamples);
    std::memcpy(kept.get(), capture.get(), kept.size());
    auto clip = OwnedArray<std::int32_t>::Make(kSamples);
    const auto* pcm = reinterpret_cast<const std::int16_t*>(kept.get());
    for (std::size_t i = 0; i < kSamples; ++i) {
        clip[i] = pcm[i];
    }
    Keep(clip.get());
    const double stopMs = Ms(start);
    capture.reset();

    start = Clock::now();
    auto buffer = OwnedArray<std::uint8_t>::Make(2 * kSamples);
    auto* samples = reinterpret_cast<std::int16_t*>(buffer.get());
    for (std::size_t i = 0; i < kSamples; ++i) {
        samples[i] = static_cast<std::int16_t>(clip[i]);
    }
    auto copy = OwnedArray<std::uint8_t>::Make(2 * kSamples);
    std::memcpy(copy.get(), buffer.get(), copy.size());
    Keep(copy.get());
    return {stopMs, Ms(start)};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view name = argc > 1 ? argv[1] : "chosen";
    memory::Mapping mapping = memory::Mapping::Chosen;
    if (name == "huge") {
        mapping = memory::Mapping::HugePages;
    } else if (name == "pages") {
        mapping = memory::Mapping::Pages;
    } else if (name == "prefaulted") {
        mapping = memory::Mapping::PagesPrefaulted;
    } else if (name != "chosen") {
        std::fprintf(stderr, "usage: %s chosen|huge|pages|prefaulted\n", argv[0]);
        return 2;
    }
    memory::ChooseMapping(mapping);
    const Round first = OneRound();
    const Round again = OneRound();
    std::printf("%s\t%.3f\t%.3f\t%.3f\t%.3f\n", argv[1] != nullptr ? argv[1] : "chosen",
                first.stopMs, again.stopMs, first.playMs, again.playMs);
    return 0;
}
