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

// Reads the little-endian field of sizeof(T) bytes at `kOffset` of the whole record image.
template <std::size_t kOffset, typename T>
void Take(T& field, const FormatBytes& image) {
    static_assert(kOffset + sizeof(T) <= kFormatRecordSize);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value |= static_cast<std::uint32_t>(image[kOffset + i]) << (8 * i);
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
    Take<0>(format.wFormatTag, image);
    Take<2>(format.nChannels, image);
    Take<4>(format.nSamplesPerSec, image);
    Take<8>(format.nAvgBytesPerSec, image);
    Take<12>(format.nBlockAlign, image);
    Take<14>(format.wBitsPerSample, image);
    Take<16>(format.cbSize, image);
}

void DeriveBlockFields(WaveFormat& format) {
    const unsigned product = static_cast<unsigned>(format.nChannels) * format.wBitsPerSample;
    format.nBlockAlign = static_cast<std::uint16_t>(product / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
}

}  // namespace tavrel
