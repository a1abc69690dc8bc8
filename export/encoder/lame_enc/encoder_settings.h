// From the BE_CONFIG record to a LAME encoder: the record is checked field by field, and a
// setting that the encoder would silently change (an unlisted bitrate, a rate of another
// MPEG version) is refused instead; an accepted record's fields lead to the encoder settings
// the Windows library of this interface gives them, so both write the same kind of file.
#pragma once

#include <lame/lame.h>

#include <cstdint>
#include <memory>

#include "be_config.h"

namespace tavrel::lame_enc {

struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using LameEncoder = std::unique_ptr<lame_global_flags, LameCloser>;

struct EncoderSetup {
    LameEncoder lame;
    std::uint32_t channels = 1;
    // 16-bit values one beEncodeChunk call takes at most: one frame's samples per channel.
    std::uint32_t chunkValues = 0;
    // LAME's worst case for one chunk (1.25 bytes per sample and 7200), which also holds
    // everything the flush returns.
    std::uint32_t outputBufferSize = 0;
    bool writesTag = false;
};

// Reads the record at `config` (first its size, then the whole record) and sets up an
// encoder with its settings.
BE_ERR SetUpEncoder(const BE_CONFIG* config, EncoderSetup& setup);

}  // namespace tavrel::lame_enc
