// SaveRecord of a 30-second clip, the dialog answered at once, against the lame command-line
// encoder encoding the same 960,000 samples with the same settings, in one run.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "com_platform.h"
#include "record.h"
#include "save_dialog.h"
#include "scripted_device.h"
#include "uncounted_object.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;
constexpr std::size_t kSamples = 960'000;

template <typename F>
double MedianMs(F f) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    const auto dir = std::filesystem::temp_directory_path() / "tavrel-save-bench";
    std::filesystem::create_directories(dir);
    const std::string ours = (dir / "ours.mp3").string();
    const std::string raw = (dir / "clip.raw").string();
    const std::string theirs = (dir / "lame.mp3").string();

    std::vector<std::uint8_t> bytes(2 * kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) {
        const auto s = static_cast<std::int16_t>(
            std::lround(8000.0 * std::sin(static_cast<double>(i) * 0.19635)));
        bytes[2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8);
    }
    if (std::FILE* f = std::fopen(raw.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    tavrel::testing::ScopedScriptedDevices devices;
    tavrel::testing::UncountedObject<tavrel::CRecord> record;
    BSTR key = SysAllocString(u"bench");
    record.StartRecord(key);
    devices.script().Capture(bytes);
    record.StopRecord();
    const tavrel::ScopedReplacement<tavrel::SaveDialog> dialog(
        tavrel::SaveDialogSeam(),
        std::make_shared<tavrel::AnsweringSaveDialog>([&](tavrel::FileNameBuffer& name) {
            tavrel::SetDefaultName(name, ours);
            return true;
        }));

    const double saveMs = MedianMs([&] { record.SaveRecord(key); });
    // The export's settings record on the command line: mono, 32000 Hz, the R3MIX preset (new
    // VBR at -V 3) with 128 kbit/s as its floor, no bit reservoir, the info tag, no quality of
    // its own. The two files differ only in four bytes of the info tag.
    const std::string lame =
        "lame --quiet -r -s 32 --bitwidth 16 --signed --little-endian -m m "
        "--r3mix -b 128 --nores '" +
        raw + "' '" + theirs + "' 2>/dev/null";
    const double lameMs = MedianMs([&] { std::system(lame.c_str()); });
    SysFreeString(key);

    std::printf("SaveRecord, 30 s clip: %.1f ms (median of %d), %ju bytes\n", saveMs, kRuns,
                static_cast<std::uintmax_t>(std::filesystem::file_size(ours)));
    std::printf("lame CLI, same samples: %.1f ms (median of %d), %ju bytes\n", lameMs, kRuns,
                static_cast<std::uintmax_t>(std::filesystem::file_size(theirs)));
    std::printf("SaveRecord / lame: %.2f\n", saveMs / lameMs);
    std::printf("ratio\tSaveRecord / lame command line\t%.2f\t1\n", saveMs / lameMs);
    std::filesystem::remove_all(dir);
    return 0;
}
