// The engine's PCM format record: the packed little-endian 18-byte image of WAVEFORMATEX,
// which is also the content of a WAVE file's "fmt " chunk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrel {

inline constexpr std::uint16_t kFormatPcm = 1;
inline constexpr std::uint16_t kFormatMuLaw = 7;
inline constexpr std::size_t kFormatRecordSize = 18;

#pragma pack(push, 1)
struct WaveFormat {
    std::uint16_t wFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;
    std::uint16_t cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == kFormatRecordSize, "format record must be 18 packed bytes");

using FormatBytes = std::array<std::uint8_t, kFormatRecordSize>;

// Byte image in file order, independent of the host's byte order.
FormatBytes FormatToBytes(const WaveFormat& format);

// Overwrites the leading fields covered by the first `length` bytes (at most 18); a shorter
// image leaves the later fields as they were.
void FormatFromBytes(WaveFormat& format, const std::uint8_t* bytes, std::size_t length);

// nBlockAlign = channels * bits / 8 (truncating), nAvgBytesPerSec = rate * nBlockAlign (mod 2^32).
void DeriveBlockFields(WaveFormat& format);

}  // namespace tavrel
