// MPEG audio Layer III frame headers, as far as the tag writers need them: where a frame
// ends and where its side information ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavrel::lame_enc {

struct FrameHeader {
    // 1 for MPEG-1, 2 for MPEG-2, 25 for MPEG-2.5.
    int version = 0;
    std::uint32_t bitrateKbps = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    bool crcProtected = false;
    // Bytes from the first header byte to the next frame.
    std::size_t length = 0;
    // Where a Xing or Info tag begins: after header and side information (the CRC, if any,
    // is not counted).
    std::size_t tagOffset = 0;
};

// The header of a Layer III frame in the first four bytes; nothing if they are none.
std::optional<FrameHeader> ParseFrameHeader(std::span<const std::uint8_t> bytes);

// Two frames of one stream: same version, sample rate and channel count.
bool SameStream(const FrameHeader& a, const FrameHeader& b);

// A whole frame that holds no audio: the frame an encoder reserves for its tag (all zero
// after header and CRC), or one that already carries a Xing or Info tag.
bool IsTagFrame(const FrameHeader& header, std::span<const std::uint8_t> frame);
// The frame carries a Xing or Info tag already.
bool HasTag(const FrameHeader& header, std::span<const std::uint8_t> frame);

}  // namespace tavrel::lame_enc
