#include "wave_format.h"

namespace tavrel {
namespace {

void Put16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Reads the little-endian field of sizeof(T) bytes at `offset` into `field` when the image
// covers it whole; otherwise leaves `field` as it is.
template <typename T>
void Take(T& field, const std::uint8_t* bytes, std::size_t length, std::size_t offset) {
    if (length < offset + sizeof(T)) {
        return;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    field = static_cast<T>(value);
}

}  // namespace

FormatBytes FormatToBytes(const WaveFormat& format) {
    FormatBytes out{};
    Put16(&out[0], format.wFormatTag);
    Put16(&out[2], format.nChannels);
    Put32(&out[4], format.nSamplesPerSec);
    Put32(&out[8], format.nAvgBytesPerSec);
    Put16(&out[12], format.nBlockAlign);
    Put16(&out[14], format.wBitsPerSample);
    Put16(&out[16], format.cbSize);
    return out;
}

void FormatFromBytes(WaveFormat& format, const std::uint8_t* bytes, std::size_t length) {
    // A partial field at the end of a short image takes the bytes that arrived, as a straight
    // byte copy into the record would.
    FormatBytes image = FormatToBytes(format);
    for (std::size_t i = 0; i < length && i < image.size(); ++i) {
        image[i] = bytes[i];
    }
    Take(format.wFormatTag, image.data(), image.size(), 0);
    Take(format.nChannels, image.data(), image.size(), 2);
    Take(format.nSamplesPerSec, image.data(), image.size(), 4);
    Take(format.nAvgBytesPerSec, image.data(), image.size(), 8);
    Take(format.nBlockAlign, image.data(), image.size(), 12);
    Take(format.wBitsPerSample, image.data(), image.size(), 14);
    Take(format.cbSize, image.data(), image.size(), 16);
}

void DeriveBlockFields(WaveFormat& format) {
    const unsigned product = static_cast<unsigned>(format.nChannels) * format.wBitsPerSample;
    format.nBlockAlign = static_cast<std::uint16_t>(product / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
}

}  // namespace tavrel
