/*
 * Lets device tests run against a live sound server: it synthesises and measures 16-bit tones,
 * waits on conditions with a deadline, counts this process's threads and descriptors through
 * /proc, and runs throwaway servers. Such a server is driven through an external script, whose
 * output supplies a process ID and a set of environment overrides. Signals go to that ID, and zero
 * means there is no server to signal. Stopping depends on the directory instead, so it also runs
 * after a kill, and it has to come before the directory is deleted.
 */
#include "pulse_test_support.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <thread>

#include "tone_measure.h"

#ifndef TAVREL_SOUND_SERVER_SCRIPT
#error "TAVREL_SOUND_SERVER_SCRIPT must name tools/sound-server"
#endif
#ifndef TAVREL_PULSE_TEST_DIR
#error "TAVREL_PULSE_TEST_DIR must name a directory for private servers"
#endif

namespace tavrel::pulse_test {

WaveFormat Mono16() {
    WaveFormat format;
    format.wFormatTag = kFormatPcm;
    format.nChannels = 1;
    format.nSamplesPerSec = kRate;
    format.nAvgBytesPerSec = kBytesPerSecond;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    return format;
}

std::uint32_t BytesFor(double seconds) {
    return static_cast<std::uint32_t>(seconds * kBytesPerSecond);
}

bool PollUntil(const std::function<bool()>& done, Seconds timeout) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    for (;;) {
        if (done()) {
            return true;
        }
        if (Clock::now() >= deadline) {
            // A last check after the deadline: the condition may have come true since the test
            // above, for instance while this thread was not scheduled. `done` is thus called more
            // than once and must bear that.
            return done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Sleep(Seconds duration) {
    std::this_thread::sleep_for(std::chrono::duration_cast<Clock::duration>(duration));
}

std::uint32_t InputPosition(InputDevice& device) {
    DevicePosition position;
    if (device.GetPosition(position) != kDeviceOk || !position.inBytes) {
        return 0xFFFFFFFFu;
    }
    return position.bytes;
}

std::uint32_t OutputPosition(OutputDevice& device) {
    DevicePosition position;
    if (device.GetPosition(position) != kDeviceOk || !position.inBytes) {
        return 0xFFFFFFFFu;
    }
    return position.bytes;
}

std::vector<std::uint8_t> Tone(double hz, double amplitude, double seconds) {
    const auto samples = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::uint8_t> bytes(samples * 2);
    for (std::size_t i = 0; i < samples; ++i) {
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
        const auto value = static_cast<std::int16_t>(std::lround(amplitude * std::sin(phase)));
        // Going through the unsigned type makes the shift below yield the high byte of the two's
        // complement form: -2 is 0xFFFE and is stored as FE FF.
        const auto bits = static_cast<std::uint16_t>(value);
        bytes[2 * i] = static_cast<std::uint8_t>(bits & 0xFFu);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(bits >> 8);
    }
    return bytes;
}

namespace {

int SampleAt(const std::uint8_t* bytes, std::size_t offset) {
    const auto bits = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    return static_cast<std::int16_t>(bits);
}

}  // namespace

Analysis Analyse(const std::uint8_t* bytes, std::size_t begin, std::size_t end) {
    const std::vector<std::int16_t> samples = testing::Samples16(bytes, begin, end);
    Analysis result;
    result.count = samples.size();
    if (samples.empty()) {
        return result;
    }
    double sum = 0;
    for (const std::int16_t sample : samples) {
        sum += static_cast<double>(sample) * sample;
    }
    result.rms = std::sqrt(sum / static_cast<double>(samples.size()));
    result.level = testing::SteadyRms(samples, kRate);
    result.hz = testing::PeakFrequency(samples, kRate);
    return result;
}

// `first == length` stands for nothing found yet. Quiet samples between two loud ones stay inside
// the span: with a threshold of 2000, the samples 0, 3000, 0, -3000, 0 give {2, 8}. An odd
// trailing byte is left out.
std::pair<std::size_t, std::size_t> LoudSpan(const std::uint8_t* bytes, std::size_t length,
                                             int threshold) {
    std::size_t first = length;
    std::size_t last = 0;
    for (std::size_t offset = 0; offset + 1 < length; offset += 2) {
        if (std::abs(SampleAt(bytes, offset)) > threshold) {
            if (first == length) {
                first = offset;
            }
            last = offset + 2;
        }
    }
    if (first == length) {
        return {0, 0};
    }
    return {first, last};
}

namespace {

std::size_t CountEntries(const char* path) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path)) {
        ++count;
    }
    return count;
}

}  // namespace

// The poll stops at `count` or below, and the second test then demands equality, so losing more
// threads than expected fails too.
bool ThreadsSettleAt(std::size_t count) {
    return PollUntil([count] { return ThreadCount() <= count; }, Seconds(1)) &&
           ThreadCount() == count;
}

std::size_t ThreadCount() {
    return CountEntries("/proc/self/task");
}
// The directory iterator's own descriptor is among the entries, the same every time.
std::size_t FdCount() {
    return CountEntries("/proc/self/fd");
}

namespace {

// Runs a command, returning its exit status and what it printed (stdout and stderr).
int Run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char chunk[512];
    std::size_t n = 0;
    // Reads until the write end of the pipe is closed everywhere, so a process that the command
    // leaves running must not hold on to its output, or this would block.
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        output.append(chunk, n);
    }
    return ::pclose(pipe);
}

char ProcessState(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return 0;
    }
    // The state letter follows the command name in parentheses, and that name may itself hold a
    // parenthesis, so the last one counts: `42 (a) b) S 1` gives S. A result of 0 means the entry
    // could not be read, as when the process is gone.
    const auto close = text.rfind(") ");
    if (close == std::string::npos || close + 2 >= text.size()) {
        return 0;
    }
    return text[close + 2];
}

}  // namespace

bool ServerIsPipeWire() {
    std::string output;
    if (Run("pactl info", output) != 0) {
        return false;
    }
    return output.find("Server Name: PulseAudio (on PipeWire") != std::string::npos;
}

PrivateServer::PrivateServer(bool toneInput) : m_toneInput(toneInput) {
    std::string pattern = std::string(TAVREL_PULSE_TEST_DIR) + "/server-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name. On failure m_dir
    // stays empty, which turns Stop and the removal in the destructor into no-ops.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    m_dir = pattern;
    // These two have to be the first entries, because Restart cuts the list back to exactly them.
    m_env.push_back(std::make_unique<ScopedEnv>("PULSE_SINK", std::nullopt));
    m_env.push_back(std::make_unique<ScopedEnv>("PULSE_SOURCE", std::nullopt));
    Start();
}

PrivateServer::~PrivateServer() {
    Stop();
    m_env.clear();
    if (!m_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
}

bool PrivateServer::Start() {
    std::string command = std::string("'") + TAVREL_SOUND_SERVER_SCRIPT + "' start '" + m_dir + "'";
    if (m_toneInput) {
        command += " --tone-input";
    }
    if (Run(command, m_output) != 0) {
        return false;
    }
    std::istringstream lines(m_output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string exportPrefix = "export ";
        const std::string pidPrefix = "TAVREL_SOUND_SERVER_PID=";
        if (line.rfind(pidPrefix, 0) == 0) {
            m_pid = std::atoi(line.c_str() + pidPrefix.size());
        } else if (line.rfind(exportPrefix, 0) == 0) {
            // The first equals sign splits the line, so the value may contain others: `export
            // A='b=c'` gives the name A and the value b=c.
            const auto equals = line.find('=');
            if (equals == std::string::npos) {
                continue;
            }
            const std::string name = line.substr(exportPrefix.size(), equals - exportPrefix.size());
            std::string value = line.substr(equals + 1);
            if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
                value = value.substr(1, value.size() - 2);
            }
            m_env.push_back(std::make_unique<ScopedEnv>(name, value));
        }
    }
    return m_pid > 0;
}

// Without a server nothing is sent: kill() with a PID of 0 would signal the test's own process
// group.
void PrivateServer::Kill() {
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGKILL);
    // An exited process may stay a zombie until it is reaped: exit shows in its state.
    PollUntil(
        [this] {
            const char state = ProcessState(m_pid);
            return state == 0 || state == 'Z' || state == 'X';
        },
        Seconds(10));
    m_pid = 0;
}

void PrivateServer::Freeze() {
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGSTOP);
    // SIGSTOP takes effect asynchronously, so the poll below waits until the process is seen
    // stopped. The flag is set first, so that Thaw still acts if that wait times out.
    m_frozen = true;
    PollUntil([this] { return ProcessState(m_pid) == 'T'; }, Seconds(5));
}

void PrivateServer::Thaw() {
    if (m_pid <= 0 || !m_frozen) {
        return;
    }
    ::kill(m_pid, SIGCONT);
    m_frozen = false;
}

bool PrivateServer::Restart() {
    Stop();
    m_env.resize(2);  // keeps the unset PULSE_SINK and PULSE_SOURCE; the rest is set again
    return Start();
}

void PrivateServer::Stop() {
    if (m_dir.empty()) {
        return;
    }
    // A stopped process acts on no request until it continues, so a frozen server is woken before
    // the script is asked to stop it.
    Thaw();
    std::string ignored;
    Run(std::string("'") + TAVREL_SOUND_SERVER_SCRIPT + "' stop '" + m_dir + "'", ignored);
    m_pid = 0;
}

}  // namespace tavrel::pulse_test
