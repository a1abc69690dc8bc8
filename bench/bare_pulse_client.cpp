#include "bare_pulse_client.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace tavrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

void Signal(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_signal(loop, 0);
}

// Lock held: waits for the operation, then releases it.
void Await(pa_threaded_mainloop* loop, pa_operation* operation) {
    if (operation == nullptr)
        return;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop);
    pa_operation_unref(operation);
}

void OnSuccess(pa_stream* /*stream*/, int /*success*/, void* loop) {
    Signal(static_cast<pa_threaded_mainloop*>(loop));
}

// Lock held: the milliseconds of one cork or uncork, waited for.
double TimeCork(pa_threaded_mainloop* loop, pa_stream* stream, int corked) {
    const auto start = Clock::now();
    Await(loop, pa_stream_cork(stream, corked, &OnSuccess, loop));
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Lock held: a stream connected and ready, or null.
bool WaitReady(pa_threaded_mainloop* loop, pa_stream* stream) {
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(loop);
    }
}

void OnStreamState(pa_stream* /*stream*/, void* loop) {
    Signal(static_cast<pa_threaded_mainloop*>(loop));
}

// Lock held: the milliseconds until a new stream, running, is ready; it is then released.
double TimeStreamMade(pa_threaded_mainloop* loop, pa_context* context, bool record,
                      const pa_sample_spec& format, const pa_buffer_attr& attr) {
    const auto start = Clock::now();
    pa_stream* stream = pa_stream_new(context, "bare stream made", &format, nullptr);
    pa_stream_set_state_callback(stream, &OnStreamState, loop);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    if (record) {
        pa_stream_connect_record(stream, nullptr, &attr, flags);
    } else {
        pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr);
    }
    WaitReady(loop, stream);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    return ms;
}

void OnContextState(pa_context* /*context*/, void* loop) {
    Signal(static_cast<pa_threaded_mainloop*>(loop));
}

}  // namespace

BareClientFloors MeasureBareClient() {
    BareClientFloors floors;
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(loop), "bare client");
    pa_context_set_state_callback(context, &OnContextState, loop);
    pa_threaded_mainloop_start(loop);
    pa_threaded_mainloop_lock(loop);
    pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) &&
           pa_context_get_state(context) != PA_CONTEXT_READY)
        pa_threaded_mainloop_wait(loop);

    if (pa_context_get_state(context) == PA_CONTEXT_READY) {
        // The component's format and buffering.
        const pa_sample_spec format{PA_SAMPLE_S16LE, 32000, 1};
        pa_buffer_attr recordAttr{};
        recordAttr.maxlength = recordAttr.tlength = recordAttr.prebuf = recordAttr.minreq =
            static_cast<std::uint32_t>(-1);
        recordAttr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(20'000, &format));
        pa_buffer_attr playAttr{};
        playAttr.maxlength = playAttr.prebuf = playAttr.minreq = playAttr.fragsize =
            static_cast<std::uint32_t>(-1);
        playAttr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(50'000, &format));
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);

        pa_stream* record = pa_stream_new(context, "bare capture", &format, nullptr);
        pa_stream_set_state_callback(record, &OnStreamState, loop);
        pa_stream_connect_record(record, nullptr, &recordAttr, flags);
        pa_stream* play = pa_stream_new(context, "bare playback", &format, nullptr);
        pa_stream_set_state_callback(play, &OnStreamState, loop);
        pa_stream_connect_playback(play, nullptr, &playAttr, flags, nullptr, nullptr);
        if (WaitReady(loop, record) && WaitReady(loop, play)) {
            const std::vector<std::uint8_t> silence(64'000, 0);  // a second to play
            pa_stream_write(play, silence.data(), silence.size(), nullptr, 0, PA_SEEK_RELATIVE);
            std::vector<double> startRecord, startPlay, pause;
            for (int i = 0; i < 7; ++i) {
                startRecord.push_back(TimeCork(loop, record, 0));
                TimeCork(loop, record, 1);
                startPlay.push_back(TimeCork(loop, play, 0));
                pause.push_back(TimeCork(loop, play, 1));
            }
            std::vector<double> madeRecord, madePlay;
            for (int i = 0; i < 7; ++i) {
                madeRecord.push_back(TimeStreamMade(loop, context, true, format, recordAttr));
                madePlay.push_back(TimeStreamMade(loop, context, false, format, playAttr));
            }
            floors.createRecordMs = Median(madeRecord);
            floors.createPlayMs = Median(madePlay);
            floors.uncorkRecordMs = Median(startRecord);
            floors.uncorkPlayMs = Median(startPlay);
            floors.corkPlayMs = Median(pause);
            floors.measured = true;
        }
        for (pa_stream* stream : {record, play}) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
    }
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    return floors;
}

}  // namespace tavrel::bench
