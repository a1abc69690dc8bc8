// Helpers for the device tests against a real, private PulseAudio server: polling with
// deadlines, tones and their crude analysis, process resource counts, and private servers
// that a test starts and kills itself (tools/sound-server).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device.h"
#include "scoped_env.h"

namespace tavrel::pulse_test {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// The component's format: PCM, mono, 32000 samples per second, 16 bits.
WaveFormat Mono16();
inline constexpr std::uint32_t kBytesPerSecond = 64000;
inline constexpr std::uint32_t kRate = 32000;
// The sine of tools/sound-server's tone input, and its level (module-sine plays at half scale).
inline constexpr double kServerToneHz = 440.0;
inline constexpr double kServerToneRms = 16384.0 / 1.41421356;

std::uint32_t BytesFor(double seconds);

// Polls `done` every few milliseconds until it holds or `timeout` passed; true if it held.
bool PollUntil(const std::function<bool()>& done, Seconds timeout);
void Sleep(Seconds duration);

std::uint32_t InputPosition(InputDevice& device);
std::uint32_t OutputPosition(OutputDevice& device);

// 16-bit little-endian mono sine.
std::vector<std::uint8_t> Tone(double hz, double amplitude, double seconds);

// A tone is judged by measures that gaps in a capture do not move (tone_measure.h): a loaded
// machine may leave stretches of silence in it.
struct Analysis {
    double rms = 0;         // over all samples: for what must be silent
    double level = 0;       // the RMS where the tone sounds
    double hz = 0;          // the spectrum's peak
    std::size_t count = 0;  // samples analysed
};
// Analysis of the 16-bit samples in bytes [begin, end).
Analysis Analyse(const std::uint8_t* bytes, std::size_t begin, std::size_t end);
// The span of 16-bit samples (as byte offsets [first, last+2)) whose magnitude exceeds the
// threshold; empty when none does.
std::pair<std::size_t, std::size_t> LoudSpan(const std::uint8_t* bytes, std::size_t length,
                                             int threshold);

// Entries in /proc/self/task and /proc/self/fd.
std::size_t ThreadCount();
std::size_t FdCount();
// Whether the thread count comes down to `count` within a second: a joined thread may still be
// listed for a moment after pthread_join returned (it has yet to be reaped), longer on a busy
// machine.
bool ThreadsSettleAt(std::size_t count);

using testing::ScopedEnv;

// Whether the server that this process's environment names is PipeWire's PulseAudio-compatible
// server (tools/sound-server --server=pipewire) rather than PulseAudio. Where the two differ,
// a test checks what must hold on both and accepts each server's own behaviour beyond it.
bool ServerIsPipeWire();

// A server of the test's own (tools/sound-server start), in a fresh directory under the build
// tree; while it lives, this process's environment points at it. Stopped by the destructor.
class PrivateServer final {
  public:
    // `toneInput`: the tone is the default source instead of the sink's monitor.
    explicit PrivateServer(bool toneInput);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool Running() const { return m_pid > 0; }
    int Pid() const { return m_pid; }
    // SIGKILL to the PID, then waits until the process has exited (it may stay a zombie).
    void Kill();
    // SIGSTOP / SIGCONT: a server that holds its connections but answers nothing.
    void Freeze();
    void Thaw();
    // `sound-server start` again in the same directory (after Kill).
    bool Restart();
    const std::string& Log() const { return m_output; }

  private:
    bool Start();
    void Stop();

    bool m_toneInput;
    std::string m_dir;
    std::string m_output;
    int m_pid = 0;
    bool m_frozen = false;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

}  // namespace tavrel::pulse_test
