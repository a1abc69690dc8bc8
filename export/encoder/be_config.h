// The settings record and the six entry points of a BladeEnc-style MP3 encoder library, as
// the export drives it: the packed 331-byte BE_CONFIG in its LHV1 form, the result codes,
// the stream handle and the function types looked up by name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoder_abi.h"

using BE_ERR = std::uint32_t;
// An encoder stream as the library names it. Pointer-sized, so that a library that keeps a
// pointer in it fits; a library that writes only 32 bits leaves the rest as initialised (0).
using HBE_STREAM = std::uintptr_t;

inline constexpr std::uint32_t BE_CONFIG_LAME = 256;

inline constexpr std::int32_t BE_MP3_MODE_STEREO = 0;
inline constexpr std::int32_t BE_MP3_MODE_JSTEREO = 1;
inline constexpr std::int32_t BE_MP3_MODE_DUALCHANNEL = 2;
inline constexpr std::int32_t BE_MP3_MODE_MONO = 3;

inline constexpr std::uint32_t MPEG2 = 0;
inline constexpr std::uint32_t MPEG1 = 1;

inline constexpr std::int32_t LQP_NORMAL_QUALITY = 0;
inline constexpr std::int32_t LQP_LOW_QUALITY = 1;
inline constexpr std::int32_t LQP_HIGH_QUALITY = 2;
inline constexpr std::int32_t LQP_VOICE_QUALITY = 3;
inline constexpr std::int32_t LQP_R3MIX = 4;

inline constexpr std::int32_t VBR_METHOD_DEFAULT = 0;
inline constexpr std::int32_t VBR_METHOD_ABR = 4;

inline constexpr BE_ERR BE_ERR_SUCCESSFUL = 0;
// dwConfig is not BE_CONFIG_LAME, or the record's version or size is not this one's.
inline constexpr BE_ERR BE_ERR_INVALID_FORMAT = 1;
// A setting outside what the encoder supports (rate, bitrate, mode, MPEG version, ...), or
// a stereo chunk of an odd number of samples.
inline constexpr BE_ERR BE_ERR_INVALID_FORMAT_PARAMETERS = 2;
// Out of memory, setting up a stream or later.
inline constexpr BE_ERR BE_ERR_NO_MORE_HANDLES = 3;
// The handle names no stream in the state the call needs.
inline constexpr BE_ERR BE_ERR_INVALID_HANDLE = 4;
// More samples in one call than the stream's chunk size.
inline constexpr BE_ERR BE_ERR_BUFFER_TOO_SMALL = 5;
// Further codes of the project's own encoder library.
inline constexpr BE_ERR BE_ERR_NULL_ARGUMENT = 0x100;
inline constexpr BE_ERR BE_ERR_ENCODER_FAILED = 0x101;
// The tag file cannot be opened, read or written, or does not start with the tag's frame.
inline constexpr BE_ERR BE_ERR_FILE = 0x102;
// The stream has no tag to write: its record asked for none, it was not flushed, or the tag
// was written already.
inline constexpr BE_ERR BE_ERR_NO_TAG = 0x103;

extern "C" {

#pragma pack(push, 1)
// All fields 4 bytes (counts unsigned, modes and flags signed) but nQuality (2) and the
// reserved tail; the record is read and written as a whole, byte for byte.
struct BE_CONFIG {
    std::uint32_t dwConfig;
    std::uint32_t dwStructVersion;
    std::uint32_t dwStructSize;
    std::uint32_t dwSampleRate;
    std::uint32_t dwReSampleRate;
    std::int32_t nMode;
    std::uint32_t dwBitrate;
    std::uint32_t dwMaxBitrate;
    std::int32_t nPreset;
    std::uint32_t dwMpegVersion;
    std::uint32_t dwPsyModel;
    std::uint32_t dwEmphasis;
    std::int32_t bPrivate;
    std::int32_t bCRC;
    std::int32_t bCopyright;
    std::int32_t bOriginal;
    std::int32_t bWriteVBRHeader;
    std::int32_t bEnableVBR;
    std::int32_t nVBRQuality;
    std::uint32_t dwVbrAbr_bps;
    std::int32_t nVbrMethod;
    std::int32_t bNoRes;
    std::int32_t bStrictIso;
    // Low byte the quality (0 best .. 9 fastest); used only when the high byte is its
    // complement, so that a zeroed record means the encoder's default.
    std::uint16_t nQuality;
    std::uint8_t btReserved[237];
};
#pragma pack(pop)

static_assert(sizeof(BE_CONFIG) == 331, "BE_CONFIG is the packed 331-byte record");
static_assert(offsetof(BE_CONFIG, nQuality) == 92 && offsetof(BE_CONFIG, btReserved) == 94);

using BeInitStreamFn = BE_ERR TAVREL_ENCODER_CALL(const BE_CONFIG* config,
                                                  std::uint32_t* chunkSamples,
                                                  std::uint32_t* outputBufferSize,
                                                  HBE_STREAM* stream);
using BeEncodeChunkFn = BE_ERR TAVREL_ENCODER_CALL(HBE_STREAM stream, std::uint32_t sampleCount,
                                                   const std::int16_t* samples,
                                                   std::uint8_t* output, std::uint32_t* written);
using BeDeinitStreamFn = BE_ERR TAVREL_ENCODER_CALL(HBE_STREAM stream, std::uint8_t* output,
                                                    std::uint32_t* written);
using BeCloseStreamFn = BE_ERR TAVREL_ENCODER_CALL(HBE_STREAM stream);
using BeWriteVBRHeaderFn = BE_ERR TAVREL_ENCODER_CALL(const char* mp3Path);
using BeWriteInfoTagFn = BE_ERR TAVREL_ENCODER_CALL(HBE_STREAM stream, const char* mp3Path);

}  // extern "C"

namespace tavrel {

// The record of the export's fixed settings: zeroed, then mono MPEG-1 at 32000 Hz, 128 kbit/s
// under the preset R3MIX (which encoders of this interface turn into VBR with 128 kbit/s as
// the floor and a "Xing" tag), original, with the info tag, without the bit reservoir.
BE_CONFIG MakeExportSettings();

}  // namespace tavrel
