// Writing the tag into a finished MP3 file, in place of the frame the encoder reserved for
// it at the start of the stream (after an ID3v2 tag, if the file has one).
#pragma once

#include <cstdint>
#include <span>

#include "be_config.h"

namespace tavrel::lame_enc {

// Writes `tagFrame` over the file's first frame, which must be a tag frame of the same
// length. Any other file is left unchanged and gives BE_ERR_FILE.
BE_ERR WriteTagFrame(const char* path, std::span<const std::uint8_t> tagFrame);

// Fills the reserved first frame with a Xing ("Info" for a constant bitrate) header counted
// from the file's frames: frames, bytes and a seek table. A first frame that carries a tag
// already is left as it is; a first frame of audio gives BE_ERR_NO_TAG.
BE_ERR WriteXingHeaderFromFile(const char* path);

}  // namespace tavrel::lame_enc
