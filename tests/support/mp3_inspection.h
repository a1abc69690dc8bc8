// What real tools say about an MP3 file: mpg123's decoding, ffprobe's stream fields, file's
// verdict; and the bits of the first frame header, which none of them shows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrel::testing {

// Standard output of a shell command whose arguments the test quoted; "" if it fails.
std::string RunCommand(const std::string& command);
std::string Quote(const std::string& argument);

// mpg123's decoding into 16-bit samples (gapless, as it does by default); nothing if it
// fails. `scratch` receives the raw file.
std::optional<std::vector<std::int16_t>> DecodeWithMpg123(const std::string& mp3,
                                                          const std::string& scratch);

// ffprobe's fields of the first audio stream (codec_name, sample_rate, channels, bit_rate,
// nb_read_packets, ...), after counting its packets.
std::map<std::string, std::string> ProbeAudioStream(const std::string& mp3);

// `file -b`.
std::string FileVerdict(const std::string& path);

struct FrameHeaderBits {
    unsigned version = 0;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    unsigned layer = 0;    // 1 Layer III
    bool crcProtected = false;
    unsigned bitrateIndex = 0;
    unsigned rateIndex = 0;
    bool privateBit = false;
    unsigned channelMode = 0;  // 3 mono
    bool copyright = false;
    bool original = false;
    unsigned emphasis = 0;
};
// The header at the start of `bytes`, if it begins with a frame sync.
std::optional<FrameHeaderBits> HeaderBits(std::span<const std::uint8_t> bytes);

std::vector<std::int16_t> Tone(double frequency, std::uint32_t sampleRate, std::size_t frames,
                               double amplitude, unsigned channels = 1);
// Sign changes between neighbours of one channel.
std::size_t ZeroCrossings(std::span<const std::int16_t> samples);
double Rms(std::span<const std::int16_t> samples);

}  // namespace tavrel::testing
