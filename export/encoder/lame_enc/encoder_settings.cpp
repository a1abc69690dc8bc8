#include "encoder_settings.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace tavrel::lame_enc {
namespace {

constexpr std::array<std::uint32_t, 3> kMpeg1Rates = {32000, 44100, 48000};
// MPEG-2 and its extension MPEG-2.5.
constexpr std::array<std::uint32_t, 6> kMpeg2Rates = {16000, 22050, 24000, 8000, 11025, 12000};
constexpr std::array<std::uint32_t, 14> kMpeg1Bitrates = {32,  40,  48,  56,  64,  80,  96,
                                                          112, 128, 160, 192, 224, 256, 320};
constexpr std::array<std::uint32_t, 14> kMpeg2Bitrates = {8,  16, 24, 32,  40,  48,  56,
                                                          64, 80, 96, 112, 128, 144, 160};

template <std::size_t N>
bool Contains(const std::array<std::uint32_t, N>& values, std::uint32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A bitrate of the version's table, or 0 where 0 means "the encoder's choice".
bool ValidBitrate(const BE_CONFIG& c, std::uint32_t kbps, bool zeroAllowed) {
    if (kbps == 0) {
        return zeroAllowed;
    }
    return c.dwMpegVersion == MPEG1 ? Contains(kMpeg1Bitrates, kbps)
                                    : Contains(kMpeg2Bitrates, kbps);
}

// The algorithm's quality (0 best .. 9 fastest) when nQuality's high byte confirms its low
// byte, else -1 (the encoder's default, or what the preset chose).
int ConfirmedQuality(const BE_CONFIG& c) {
    const unsigned low = c.nQuality & 0xFFu;
    const unsigned high = (c.nQuality >> 8) & 0xFFu;
    return high == (~low & 0xFFu) ? static_cast<int>(low) : -1;
}

BE_ERR CheckRecord(const BE_CONFIG& c) {
    if (c.nMode != BE_MP3_MODE_MONO && c.nMode != BE_MP3_MODE_STEREO &&
        c.nMode != BE_MP3_MODE_JSTEREO) {
        // LAME cannot write dual-channel streams.
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    if (c.dwMpegVersion != MPEG1 && c.dwMpegVersion != MPEG2) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    const std::uint32_t outRate = c.dwReSampleRate != 0 ? c.dwReSampleRate : c.dwSampleRate;
    const bool rateFits =
        c.dwMpegVersion == MPEG1 ? Contains(kMpeg1Rates, outRate) : Contains(kMpeg2Rates, outRate);
    if (c.dwSampleRate == 0 || !rateFits) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    if (c.dwEmphasis == 2 || c.dwEmphasis > 3) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    if (ConfirmedQuality(c) > 9) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    if (c.bEnableVBR == 0) {
        return ValidBitrate(c, c.dwBitrate, false) ? BE_ERR_SUCCESSFUL
                                                   : BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    if (c.nVBRQuality < 0 || c.nVBRQuality > 9 || !ValidBitrate(c, c.dwBitrate, true) ||
        !ValidBitrate(c, c.dwMaxBitrate, true)) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    if (c.nVbrMethod == VBR_METHOD_ABR) {
        const std::uint32_t meanKbps = c.dwVbrAbr_bps / 1000;
        if (meanKbps < 8 || meanKbps > 320) {
            return BE_ERR_INVALID_FORMAT_PARAMETERS;
        }
    }
    return BE_ERR_SUCCESSFUL;
}

int Flag(std::int32_t value) {
    return value != 0 ? 1 : 0;
}

int AsInt(std::uint32_t value) {
    return static_cast<int>(value);
}

int Clamp(std::uint32_t kbps) {
    return AsInt(std::clamp<std::uint32_t>(kbps, 8, 320));
}

// The mode and channel count of the record's nMode.
void SetMode(lame_global_flags* lame, std::int32_t mode) {
    switch (mode) {
        case BE_MP3_MODE_STEREO:
            lame_set_mode(lame, STEREO);
            lame_set_num_channels(lame, 2);
            break;
        case BE_MP3_MODE_JSTEREO:
            lame_set_mode(lame, JOINT_STEREO);
            lame_set_num_channels(lame, 2);
            break;
        default:
            lame_set_mode(lame, MONO);
            lame_set_num_channels(lame, 1);
            break;
    }
}

// The preset numbers of the record (nPreset) and the encoder presets they choose; the quality
// presets set the algorithm's quality instead, and some force mono.
void ApplyPreset(lame_global_flags* lame, std::int32_t preset) {
    struct Named {
        std::int32_t record;
        int encoderPreset;
        bool mono;
    };
    static constexpr Named kPresets[] = {
        {3, 56, true},
        {4, R3MIX, false},
        {6, STANDARD, false},
        {7, STANDARD_FAST, false},
        {8, EXTREME, false},
        {9, EXTREME_FAST, false},
        {10, INSANE, false},
        {13, MEDIUM, false},
        {14, MEDIUM_FAST, false},
        {1000, 16, true},
        {2000, 24, true},
        {3000, 40, true},
        {4000, 112, false},
        {5000, 56, true},
        {6000, 112, false},
        {7000, 112, false},
        {8000, 160, false},
        {9000, 192, false},
        {10000, 256, false},
    };
    switch (preset) {
        case LQP_LOW_QUALITY:
            lame_set_quality(lame, 9);
            return;
        case LQP_HIGH_QUALITY:
            lame_set_quality(lame, 2);
            return;
        case 5:  // very high quality
            lame_set_quality(lame, 0);
            return;
        default:
            break;
    }
    for (const Named& named : kPresets) {
        if (named.record == preset) {
            if (named.mono) {
                lame_set_mode(lame, MONO);
            }
            lame_set_preset(lame, named.encoderPreset);
            return;
        }
    }
}

// The record's fields as the Windows encoder library of this interface applies them, step by
// step and in its order, so that both platforms write the same kind of file for one record:
// the ABR and CBR presets first, then (for records without one of the encoder's own presets)
// mode, VBR method and bitrates, then the preset itself, and the fields that override it.
// The emphasis and the MPEG version are not set: the encoder derives the version from the rate.
void ApplySettings(const BE_CONFIG& c, lame_global_flags* lame) {
    constexpr std::int32_t kNoPreset = -1;
    constexpr std::int32_t kFirstEncoderPreset = 6;  // from here on the preset sets everything
    constexpr std::int32_t kAbrPreset = 11;
    constexpr std::int32_t kCbrPreset = 12;
    lame_set_in_samplerate(lame, AsInt(c.dwSampleRate));
    if (c.nPreset == kAbrPreset) {
        lame_set_preset(lame, Clamp(c.dwVbrAbr_bps / 1000));
    }
    if (c.nPreset == kCbrPreset) {
        lame_set_preset(lame, AsInt(c.dwBitrate));
        lame_set_VBR(lame, vbr_off);
    }
    if (c.nPreset < kFirstEncoderPreset) {
        SetMode(lame, c.nMode);
        if (c.bEnableVBR != 0) {
            lame_set_VBR_q(lame, c.nVBRQuality);
            switch (c.nVbrMethod) {
                case -1:
                    lame_set_VBR(lame, vbr_off);
                    break;
                case VBR_METHOD_DEFAULT:
                    lame_set_VBR(lame, vbr_default);
                    break;
                case 1:
                    lame_set_VBR(lame, vbr_rh);
                    break;
                case 2:
                case 3:
                    lame_set_VBR(lame, vbr_mtrh);
                    break;
                case VBR_METHOD_ABR:
                    lame_set_VBR(lame, vbr_abr);
                    break;
                default:
                    break;
            }
        } else {
            lame_set_VBR(lame, vbr_off);
        }
        lame_set_brate(lame, AsInt(c.dwBitrate));
        if (c.dwVbrAbr_bps > 0) {
            lame_set_VBR(lame, vbr_abr);
            lame_set_VBR_mean_bitrate_kbps(lame, Clamp((c.dwVbrAbr_bps + 500) / 1000));
        }
    }
    if (c.nPreset != kNoPreset) {
        ApplyPreset(lame, c.nPreset);
    }
    if (c.dwReSampleRate > 0) {
        lame_set_out_samplerate(lame, AsInt(c.dwReSampleRate));
    }
    if (c.nMode == BE_MP3_MODE_MONO) {
        lame_set_mode(lame, MONO);
        lame_set_num_channels(lame, 1);
    }
    lame_set_strict_ISO(lame, Flag(c.bStrictIso));
    lame_set_copyright(lame, Flag(c.bCopyright));
    lame_set_original(lame, Flag(c.bOriginal));
    lame_set_error_protection(lame, Flag(c.bCRC));
    lame_set_extension(lame, Flag(c.bPrivate));
    if (c.dwBitrate > 0) {
        lame_set_VBR_min_bitrate_kbps(lame, AsInt(c.dwBitrate));
    }
    if (c.dwMaxBitrate > 0) {
        lame_set_VBR_max_bitrate_kbps(lame, AsInt(c.dwMaxBitrate));
    }
    if (c.bNoRes != 0) {
        lame_set_disable_reservoir(lame, 1);
    }
    lame_set_bWriteVbrTag(lame, Flag(c.bWriteVBRHeader));
    if (const int quality = ConfirmedQuality(c); quality >= 0) {
        lame_set_quality(lame, quality);
    }
    // The stream is MP3 frames only: the tag writers find the tag frame at the start.
    lame_set_write_id3tag_automatic(lame, 0);
}

}  // namespace

BE_ERR SetUpEncoder(const BE_CONFIG* config, EncoderSetup& setup) {
    if (config == nullptr) {
        return BE_ERR_NULL_ARGUMENT;
    }
    // A record shorter than ours must not be read past its end: look at its head first.
    std::uint32_t head[3];
    std::memcpy(head, config, sizeof head);
    if (head[0] != BE_CONFIG_LAME || head[1] < 1 || head[2] != sizeof(BE_CONFIG)) {
        return BE_ERR_INVALID_FORMAT;
    }
    BE_CONFIG c;
    std::memcpy(&c, config, sizeof c);
    if (const BE_ERR checked = CheckRecord(c); checked != BE_ERR_SUCCESSFUL) {
        return checked;
    }
    LameEncoder lame(lame_init());
    if (!lame) {
        return BE_ERR_NO_MORE_HANDLES;
    }
    ApplySettings(c, lame.get());
    if (lame_init_params(lame.get()) < 0) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    const bool isMpeg1 = lame_get_version(lame.get()) == 1;
    if (isMpeg1 != (c.dwMpegVersion == MPEG1) || lame_get_framesize(lame.get()) <= 0) {
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    const auto frameSamples = static_cast<std::uint32_t>(lame_get_framesize(lame.get()));
    const auto channels = static_cast<std::uint32_t>(lame_get_num_channels(lame.get()));
    setup.channels = channels;
    setup.chunkValues = frameSamples * channels;
    setup.outputBufferSize = frameSamples + (frameSamples + 3) / 4 + 7200;
    setup.writesTag = c.bWriteVBRHeader != 0;
    setup.lame = std::move(lame);
    return BE_ERR_SUCCESSFUL;
}

}  // namespace tavrel::lame_enc
