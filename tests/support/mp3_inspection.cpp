/*
 * Runs mpg123, ffprobe and file through the shell and turns what they print into values a test can
 * compare. Paths go through Quote before they join a command line; ffprobe's and file's text comes
 * back through RunCommand, while mpg123's samples go by way of a scratch file. The remaining
 * functions need no tool: they unpack a frame header, make a tone and measure samples.
 */
#include "mp3_inspection.h"

#include "file_bytes.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

namespace tavrel::testing {

std::string Quote(const std::string& argument) {
    // A single quote cannot be escaped inside single quotes, so each one closes the text, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : argument) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string RunCommand(const std::string& command) {
    std::string output;
    // The redirection is appended as text, so in a command with several parts it covers the last
    // one.
    std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    // A non-zero exit status drops what was already read, so partial output is not taken for an
    // answer.
    return pclose(pipe) == 0 ? output : std::string();
}

std::optional<std::vector<std::int16_t>> DecodeWithMpg123(const std::string& mp3,
                                                          const std::string& scratch) {
    if (std::system(
            ("mpg123 -q -s " + Quote(mp3) + " > " + Quote(scratch) + " 2>/dev/null").c_str()) !=
        0) {
        return std::nullopt;
    }
    const auto bytes = ReadFileBytes(scratch);
    // Two bytes a sample, low byte first: 0x34 0x12 gives 0x1234. An odd last byte is left out by
    // the division.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return samples;
}

std::map<std::string, std::string> ProbeAudioStream(const std::string& mp3) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(
        RunCommand("ffprobe -v error -count_packets -select_streams a:0 "
                   "-show_streams -of default=noprint_wrappers=1 " +
                   Quote(mp3)));
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at the first equals sign, so a value may hold more of them. A failed probe gives
        // no lines and so an empty map.
        if (const auto equals = line.find('='); equals != std::string::npos) {
            fields[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return fields;
}

std::string FileVerdict(const std::string& path) {
    return RunCommand("file -b " + Quote(path));
}

std::optional<FrameHeaderBits> HeaderBits(std::span<const std::uint8_t> bytes) {
    // The sync is eleven set bits: the whole first byte and the top three of the second. For
    // example FF FB 90 64 passes and gives version 3, layer 1, no CRC, bitrateIndex 9, rateIndex
    // 0, channelMode 1 and original set.
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    FrameHeaderBits bits;
    bits.version = (bytes[1] >> 3) & 3u;
    bits.layer = (bytes[1] >> 1) & 3u;
    // The bit is inverted: 0 means that a CRC is present.
    bits.crcProtected = (bytes[1] & 1u) == 0;
    bits.bitrateIndex = bytes[2] >> 4;
    bits.rateIndex = (bytes[2] >> 2) & 3u;
    bits.privateBit = (bytes[2] & 1u) != 0;
    bits.channelMode = bytes[3] >> 6;
    bits.copyright = (bytes[3] & 8u) != 0;
    bits.original = (bytes[3] & 4u) != 0;
    bits.emphasis = bytes[3] & 3u;
    return bits;
}

std::vector<std::int16_t> Tone(double frequency, std::uint32_t sampleRate, std::size_t frames,
                               double amplitude, unsigned channels) {
    std::vector<std::int16_t> samples;
    samples.reserve(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        // The phase comes from the frame index, not from a running sum, so rounding errors do not
        // build up.
        const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate;
        const auto value = static_cast<std::int16_t>(std::lround(amplitude * std::sin(phase)));
        for (unsigned c = 0; c < channels; ++c) {
            samples.push_back(value);
        }
    }
    return samples;
}

std::size_t ZeroCrossings(std::span<const std::int16_t> samples) {
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Zero counts as positive: 5, 0, -3 is one crossing, while -3, 0, -3 is two.
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            ++crossings;
        }
    }
    return crossings;
}

double Rms(std::span<const std::int16_t> samples) {
    double sum = 0;
    for (const auto s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace tavrel::testing
