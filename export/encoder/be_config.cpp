#include "be_config.h"

#include <cstring>

namespace tavrel {

BE_CONFIG MakeExportSettings() {
    BE_CONFIG config;
    std::memset(&config, 0, sizeof config);
    config.dwConfig = BE_CONFIG_LAME;
    config.dwStructVersion = 1;
    config.dwStructSize = sizeof(BE_CONFIG);
    config.dwSampleRate = 32000;
    config.dwReSampleRate = 0;
    config.nMode = BE_MP3_MODE_MONO;
    config.dwBitrate = 128;
    config.nPreset = LQP_R3MIX;
    config.dwMpegVersion = MPEG1;
    config.dwPsyModel = 0;
    config.dwEmphasis = 0;
    config.bOriginal = 1;
    config.bWriteVBRHeader = 1;
    config.bNoRes = 1;
    return config;
}

}  // namespace tavrel
