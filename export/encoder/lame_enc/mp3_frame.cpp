#include "mp3_frame.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tavrel::lame_enc {
namespace {

// Layer III bitrates in kbit/s by index; 0 is "free format", which the writers do not handle.
constexpr std::array<std::uint32_t, 15> kMpeg1Bitrates = {0,   32,  40,  48,  56,  64,  80, 96,
                                                          112, 128, 160, 192, 224, 256, 320};
constexpr std::array<std::uint32_t, 15> kMpeg2Bitrates = {0,  8,  16, 24,  32,  40,  48, 56,
                                                          64, 80, 96, 112, 128, 144, 160};
constexpr std::array<std::uint32_t, 3> kMpeg1Rates = {44100, 48000, 32000};

}  // namespace

std::optional<FrameHeader> ParseFrameHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    const unsigned versionBits = (bytes[1] >> 3) & 0x3u;
    const unsigned layerBits = (bytes[1] >> 1) & 0x3u;
    const unsigned bitrateIndex = (bytes[2] >> 4) & 0xFu;
    const unsigned rateIndex = (bytes[2] >> 2) & 0x3u;
    if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3) {
        return std::nullopt;
    }
    FrameHeader header;
    header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    const bool mpeg1 = header.version == 1;
    header.bitrateKbps = (mpeg1 ? kMpeg1Bitrates : kMpeg2Bitrates)[bitrateIndex];
    header.sampleRate = kMpeg1Rates[rateIndex] / (mpeg1 ? 1u : header.version == 2 ? 2u : 4u);
    header.channels = ((bytes[3] >> 6) & 0x3u) == 3 ? 1u : 2u;
    header.crcProtected = (bytes[1] & 0x1u) == 0;
    const std::size_t padding = (bytes[2] >> 1) & 0x1u;
    const std::size_t coefficient = mpeg1 ? 144 : 72;
    header.length = coefficient * header.bitrateKbps * 1000 / header.sampleRate + padding;
    const std::size_t sideInfo =
        mpeg1 ? (header.channels == 1 ? 17 : 32) : (header.channels == 1 ? 9 : 17);
    // Where encoders write the tag and decoders look for it, with or without a CRC.
    header.tagOffset = 4 + sideInfo;
    return header;
}

bool SameStream(const FrameHeader& a, const FrameHeader& b) {
    return a.version == b.version && a.sampleRate == b.sampleRate && a.channels == b.channels;
}

bool HasTag(const FrameHeader& header, std::span<const std::uint8_t> frame) {
    if (frame.size() < header.length || header.length < header.tagOffset + 4) {
        return false;
    }
    const auto* marker = frame.data() + header.tagOffset;
    return std::memcmp(marker, "Xing", 4) == 0 || std::memcmp(marker, "Info", 4) == 0;
}

bool IsTagFrame(const FrameHeader& header, std::span<const std::uint8_t> frame) {
    if (frame.size() < header.length) {
        return false;
    }
    const auto payload = frame.subspan(0, header.length).subspan(header.crcProtected ? 6 : 4);
    const bool blank =
        std::all_of(payload.begin(), payload.end(), [](std::uint8_t b) { return b == 0; });
    return blank || HasTag(header, frame);
}

}  // namespace tavrel::lame_enc
