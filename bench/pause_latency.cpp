// How long after PausePlay returns the sound stops at the sink, and how often playback runs dry,
// for the component and for bare clients on the same private server in the same run. Run
// through bench/pause-latency, which starts the server (its tone as the default source) and
// runs this once on a quiet machine and once under stress-ng.
//
// A listener (a bare libpulse record stream on the sink's monitor, 2 ms fragments) dates every
// sample it hears: the time it arrived, less the samples after it in its fragment and the
// record stream's latency; the sink plays what its monitor hears its latency later (asked just
// before each pause). The sound has stopped at the sink at the last loud sample's date. A
// run of at least 2 ms of silence between loud samples is a gap: the stream ran dry.
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "com_platform.h"
#include "record.h"
#include "uncounted_object.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kRate = 32000;
constexpr int kLoud = 1000;              // a 440 Hz tone at half scale passes this at once
constexpr std::size_t kGapSamples = 64;  // 2 ms of silence

double MsSince(Clock::time_point origin, Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - origin).count();
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void OnContext(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}
void OnStream(pa_stream*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}
void OnDone(pa_stream*, int, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

// One connection with its loop; the listener and the bare player share it.
struct Bare {
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    pa_context* context = nullptr;
    bool Connect() {
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "bench listener");
        pa_context_set_state_callback(context, &OnContext, loop);
        pa_threaded_mainloop_start(loop);
        pa_threaded_mainloop_lock(loop);
        pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) &&
               pa_context_get_state(context) != PA_CONTEXT_READY) {
            pa_threaded_mainloop_wait(loop);
        }
        const bool ok = pa_context_get_state(context) == PA_CONTEXT_READY;
        pa_threaded_mainloop_unlock(loop);
        return ok;
    }
    // The sink's latency now, in microseconds: what it has taken and not yet played.
    static void OnSinkInfo(pa_context*, const pa_sink_info* info, int, void* self) {
        auto* b = static_cast<Bare*>(self);
        if (info != nullptr) {
            b->sinkLatency = info->latency;
        }
        pa_threaded_mainloop_signal(b->loop, 0);
    }
    pa_usec_t sinkLatency = 0;
    pa_usec_t SinkLatency() {
        pa_threaded_mainloop_lock(loop);
        pa_operation* op =
            pa_context_get_sink_info_by_name(context, "testsink", &Bare::OnSinkInfo, this);
        while (op != nullptr && pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            pa_threaded_mainloop_wait(loop);
        }
        if (op != nullptr) {
            pa_operation_unref(op);
        }
        const pa_usec_t latency = sinkLatency;
        pa_threaded_mainloop_unlock(loop);
        return latency;
    }
    bool WaitReady(pa_stream* stream) {
        while (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
            pa_threaded_mainloop_wait(loop);
        }
        return pa_stream_get_state(stream) == PA_STREAM_READY;
    }
};

struct Listener {
    Bare* bare = nullptr;
    pa_stream* stream = nullptr;
    // Loop's lock.
    Clock::time_point lastLoud{};
    bool heardLoud = false;
    std::size_t quietRun = 0;
    int gaps = 0;

    static void OnRead(pa_stream* s, std::size_t, void* self) {
        auto* l = static_cast<Listener*>(self);
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_peek(s, &data, &bytes) == 0 && bytes > 0) {
            l->Take(static_cast<const std::int16_t*>(data), bytes / 2);
            pa_stream_drop(s);
        }
    }
    void Take(const std::int16_t* samples, std::size_t count) {
        const Clock::time_point now = Clock::now();
        pa_usec_t latency = 0;
        int negative = 0;
        pa_stream_get_latency(stream, &latency, &negative);
        for (std::size_t i = 0; i < count; ++i) {
            const bool loud = samples == nullptr ? false : std::abs(samples[i]) > kLoud;
            if (!loud) {
                ++quietRun;
                continue;
            }
            if (heardLoud && quietRun >= kGapSamples) {
                ++gaps;
            }
            heardLoud = true;
            quietRun = 0;
            const auto after = static_cast<long long>((count - i) * 1'000'000 / kRate);
            lastLoud = now - std::chrono::microseconds(after + static_cast<long long>(latency));
        }
    }
    bool Start() {
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(2000, &format));
        pa_threaded_mainloop_lock(bare->loop);
        stream = pa_stream_new(bare->context, "bench listener", &format, nullptr);
        pa_stream_set_state_callback(stream, &OnStream, bare->loop);
        pa_stream_set_read_callback(stream, &OnRead, this);
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
        pa_stream_connect_record(stream, "testsink.monitor", &attr, flags);
        const bool ok = bare->WaitReady(stream);
        pa_threaded_mainloop_unlock(bare->loop);
        return ok;
    }
    // The last loud sample's date and the gaps heard, then counting afresh.
    void Read(Clock::time_point& loud, int& gapCount) {
        pa_threaded_mainloop_lock(bare->loop);
        loud = lastLoud;
        gapCount = gaps;
        gaps = 0;
        heardLoud = false;
        quietRun = 0;
        pa_threaded_mainloop_unlock(bare->loop);
    }
};

// A bare playback stream with the component's buffering, fed a tone as the server asks.
struct BarePlayer {
    Bare* bare = nullptr;
    pa_stream* stream = nullptr;
    std::uint64_t frame = 0;
    static void OnWrite(pa_stream* s, std::size_t bytes, void* self) {
        auto* p = static_cast<BarePlayer*>(self);
        std::vector<std::int16_t> tone(bytes / 2);
        for (auto& sample : tone) {
            sample = static_cast<std::int16_t>(
                16000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(p->frame++) / kRate));
        }
        pa_stream_write(s, tone.data(), tone.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
    }
    bool Start(std::uint32_t targetUsec) {
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(targetUsec, &format));
        pa_threaded_mainloop_lock(bare->loop);
        stream = pa_stream_new(bare->context, "bench player", &format, nullptr);
        pa_stream_set_state_callback(stream, &OnStream, bare->loop);
        pa_stream_set_write_callback(stream, &OnWrite, this);
        pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr);
        const bool ok = bare->WaitReady(stream);
        pa_threaded_mainloop_unlock(bare->loop);
        return ok;
    }
    void Cork(int corked) {
        pa_threaded_mainloop_lock(bare->loop);
        pa_operation* op = pa_stream_cork(stream, corked, &OnDone, bare->loop);
        while (op != nullptr && pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            pa_threaded_mainloop_wait(bare->loop);
        }
        if (op != nullptr) {
            pa_operation_unref(op);
        }
        pa_threaded_mainloop_unlock(bare->loop);
    }
};

// Pauses `times` times after 300 ms of sound; the milliseconds from each pause's return until
// the sound stopped at the sink.
template <typename Pause, typename Resume>
std::vector<double> StopLatencies(Listener& listener, Pause pause, Resume resume, int times) {
    std::vector<double> result;
    for (int i = 0; i < times; ++i) {
        resume();
        Sleep(300);
        // The monitor hears what the sink takes; the sink plays it its latency later.
        const double sinkMs = static_cast<double>(listener.bare->SinkLatency()) / 1000.0;
        pause();
        const Clock::time_point returned = Clock::now();
        Sleep(150);
        Clock::time_point loud;
        int gaps = 0;
        listener.Read(loud, gaps);
        result.push_back(MsSince(returned, loud) + sinkMs);
    }
    return result;
}

void Print(const char* what, const std::vector<double>& v) {
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    std::printf(
        "%s: sound stops at the sink %.2f ms after the pause returns (median of %zu, "
        "%.2f to %.2f)\n",
        what, Median(v), v.size(), *low, *high);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    const char* load = argc > 2 ? argv[2] : "quiet";
    Bare bare;
    if (!bare.Connect()) {
        std::fprintf(stderr, "no sound server\n");
        return 1;
    }
    Listener listener{&bare};
    if (!listener.Start()) {
        std::fprintf(stderr, "cannot listen on testsink.monitor\n");
        return 1;
    }
    BSTR key = SysAllocString(u"tone");
    tavrel::testing::UncountedObject<tavrel::CRecord> record;
    // The clip: the server's tone, recorded from the default source.
    record.StartRecord(key);
    Sleep(seconds * 1000 + 100);
    record.StopRecord();

    // Sink-side stop latency, the component's PausePlay against a bare cork.
    record.PlayRecord(key);
    const std::vector<double> ours = StopLatencies(
        listener, [&] { record.PausePlay(); }, [&] { record.ResumePlay(); }, 7);
    record.StopPlay();
    BarePlayer player{&bare};
    std::vector<double> floor;
    if (player.Start(50'000)) {
        floor = StopLatencies(
            listener, [&] { player.Cork(1); }, [&] { player.Cork(0); }, 7);
    }
    Print("PausePlay", ours);
    Print("bare client's cork (the same buffering)", floor);

    // Gaps while the whole clip plays, then while pacat plays the same tone.
    Sleep(200);
    Clock::time_point loud;
    int gaps = 0;
    listener.Read(loud, gaps);
    record.PlayRecord(key);
    Sleep(seconds * 1000 + 500);
    record.StopPlay();
    int ourGaps = 0;
    listener.Read(loud, ourGaps);
    const std::string command = "sox -n -r 32000 -c 1 -b 16 -e signed -t raw - synth " +
                                std::to_string(seconds) +
                                " sine 440 vol 0.5 | pacat --raw --rate=32000 --channels=1 "
                                "--format=s16le --latency-msec=50 --stream-name='bench pacat'";
    const int status = std::system(command.c_str());
    Sleep(300);
    int pacatGaps = 0;
    listener.Read(loud, pacatGaps);
    std::printf("%s: gaps in %d s of sound: component %d, pacat --latency-msec=50 %d%s\n", load,
                seconds, ourGaps, pacatGaps, status == 0 ? "" : " (pacat failed)");
    SysFreeString(key);
    if (!ours.empty()) {
        std::printf("ratio\tPausePlay, sound stopped at the sink after (ms) / 5 ms, %s\t%.2f\t1\n",
                    load, Median(ours) / 5.0);
    }
    if (!floor.empty() && Median(floor) > 0) {
        std::printf("ratio\tPausePlay sink stop / bare cork's, %s\t%.2f\t1.3\n", load,
                    Median(ours) / Median(floor));
    }
    std::printf("ratio\tgaps, component - pacat, %s\t%d\t0\n", load, ourGaps - pacatGaps);
    return 0;
}
