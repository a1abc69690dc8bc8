#include "tag_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <vector>

#include "mp3_frame.h"

namespace tavrel::lame_enc {
namespace {

using Bytes = std::vector<std::uint8_t>;

class Mp3File {
  public:
    explicit Mp3File(const char* path)
        : m_stream(path, std::ios::in | std::ios::out | std::ios::binary) {
        if (m_stream) {
            m_stream.seekg(0, std::ios::end);
            const auto end = m_stream.tellg();
            m_size = end < 0 ? 0 : static_cast<std::uint64_t>(end);
        }
    }

    bool IsOpen() const { return static_cast<bool>(m_stream); }
    std::uint64_t Size() const { return m_size; }

    // Up to `count` bytes from `offset`, fewer at the end of the file.
    Bytes Read(std::uint64_t offset, std::size_t count) {
        if (offset >= m_size) {
            return {};
        }
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_size - offset));
        Bytes bytes(count);
        m_stream.clear();
        m_stream.seekg(static_cast<std::streamoff>(offset));
        m_stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
        bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(m_stream.gcount(), 0)));
        return bytes;
    }

    bool Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
        m_stream.clear();
        m_stream.seekp(static_cast<std::streamoff>(offset));
        m_stream.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        m_stream.flush();
        return static_cast<bool>(m_stream);
    }

  private:
    std::fstream m_stream;
    std::uint64_t m_size = 0;
};

// Where the audio starts: after an ID3v2 tag (10-byte header, synchsafe size, optional
// 10-byte footer), or at 0.
std::uint64_t AudioStart(Mp3File& file) {
    const Bytes head = file.Read(0, 10);
    if (head.size() < 10 || head[0] != 'I' || head[1] != 'D' || head[2] != '3') {
        return 0;
    }
    std::uint64_t size = 0;
    for (std::size_t i = 6; i < 10; ++i) {
        size = (size << 7) | (head[i] & 0x7Fu);
    }
    const std::uint64_t footer = (head[5] & 0x10u) != 0 ? 10 : 0;
    return 10 + size + footer;
}

struct FirstFrame {
    std::uint64_t offset = 0;
    FrameHeader header;
    Bytes bytes;
};

// The file's first frame, if it is a whole tag frame.
std::optional<FirstFrame> ReadTagFrame(Mp3File& file) {
    FirstFrame first;
    first.offset = AudioStart(file);
    const auto header = ParseFrameHeader(file.Read(first.offset, 4));
    if (!header) {
        return std::nullopt;
    }
    first.header = *header;
    first.bytes = file.Read(first.offset, header->length);
    if (first.bytes.size() != header->length) {
        return std::nullopt;
    }
    return first;
}

void PutBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

struct AudioFrames {
    std::vector<std::uint64_t> offsets;  // from the start of the tag frame
    std::uint64_t bytes = 0;             // tag frame and audio frames
    bool constantBitrate = true;
};

// The run of whole frames of the same stream after the tag frame; it ends at the first thing
// that is not one (an ID3v1 tag, a cut-off frame, the end of the file).
AudioFrames CountAudioFrames(Mp3File& file, const FirstFrame& tag) {
    AudioFrames frames;
    std::uint64_t position = tag.offset + tag.header.length;
    std::uint32_t bitrate = 0;
    while (file.Size() - position >= 4) {
        const auto header = ParseFrameHeader(file.Read(position, 4));
        if (!header || !SameStream(*header, tag.header) ||
            header->length > file.Size() - position) {
            break;
        }
        if (bitrate != 0 && header->bitrateKbps != bitrate) {
            frames.constantBitrate = false;
        }
        bitrate = header->bitrateKbps;
        frames.offsets.push_back(position - tag.offset);
        position += header->length;
    }
    frames.bytes = position - tag.offset;
    return frames;
}

}  // namespace

BE_ERR WriteTagFrame(const char* path, std::span<const std::uint8_t> tagFrame) {
    const auto tagHeader = ParseFrameHeader(tagFrame);
    if (!tagHeader || tagHeader->length != tagFrame.size()) {
        return BE_ERR_ENCODER_FAILED;
    }
    Mp3File file(path);
    if (!file.IsOpen()) {
        return BE_ERR_FILE;
    }
    const auto first = ReadTagFrame(file);
    if (!first || first->header.length != tagFrame.size() ||
        !SameStream(first->header, *tagHeader) || !IsTagFrame(first->header, first->bytes)) {
        return BE_ERR_FILE;
    }
    return file.Write(first->offset, tagFrame) ? BE_ERR_SUCCESSFUL : BE_ERR_FILE;
}

BE_ERR WriteXingHeaderFromFile(const char* path) {
    Mp3File file(path);
    if (!file.IsOpen()) {
        return BE_ERR_FILE;
    }
    const auto first = ReadTagFrame(file);
    if (!first) {
        return BE_ERR_FILE;
    }
    if (HasTag(first->header, first->bytes)) {
        return BE_ERR_SUCCESSFUL;
    }
    if (!IsTagFrame(first->header, first->bytes)) {
        return BE_ERR_NO_TAG;
    }
    // Marker, flags, frames, bytes, 100-entry seek table.
    constexpr std::size_t kTagSize = 4 + 4 + 4 + 4 + 100;
    const std::size_t at = first->header.tagOffset;
    if (first->header.length - at < kTagSize) {
        return BE_ERR_FILE;
    }
    const AudioFrames frames = CountAudioFrames(file, *first);
    const auto count = static_cast<std::uint32_t>(frames.offsets.size());
    Bytes frame = first->bytes;
    std::copy_n(frames.constantBitrate ? "Info" : "Xing", 4,
                frame.begin() + static_cast<std::ptrdiff_t>(at));
    PutBigEndian(frame, at + 4, 0x1 | 0x2 | 0x4);
    PutBigEndian(frame, at + 8, count);
    PutBigEndian(frame, at + 12,
                 static_cast<std::uint32_t>(std::min<std::uint64_t>(frames.bytes, 0xFFFFFFFFu)));
    // Entry i: the position of the frame at i percent of the playing time, in 256ths of the
    // stream's bytes.
    for (std::size_t i = 0; i < 100; ++i) {
        const std::uint64_t offset = count == 0 ? 0 : frames.offsets[i * count / 100];
        const std::uint64_t scaled = frames.bytes == 0 ? 0 : offset * 256 / frames.bytes;
        frame[at + 16 + i] = static_cast<std::uint8_t>(std::min<std::uint64_t>(scaled, 255));
    }
    return file.Write(first->offset, frame) ? BE_ERR_SUCCESSFUL : BE_ERR_FILE;
}

}  // namespace tavrel::lame_enc
