// The library's streams by handle. A handle is a number never given out twice, so a stale or
// made-up handle is recognised, not followed.
//
// The tag's lifetime: beDeinitStream takes the final tag frame from LAME and ends the
// encoder, so a flushed stream holds only that copy (less than one frame). beCloseStream
// ends the stream; its tag frame, if it has one, waits for beWriteInfoTag, which the caller
// may issue only after closing the file. Waiting tag frames are kept for the last
// kWaitingTags closed streams; an older one is dropped, and all go with the library, so a
// caller that never asks for its tag loses nothing but the tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "be_config.h"
#include "encoder_settings.h"

namespace tavrel::lame_enc {

using TagFrame = std::vector<std::uint8_t>;

struct EncoderStream {
    EncoderSetup setup;  // its encoder is gone once the stream is flushed
    bool flushed = false;
    TagFrame tagFrame;  // empty unless flushed with a tag
};

class StreamTable final {
  public:
    static constexpr std::size_t kWaitingTags = 16;

    HBE_STREAM Add(std::unique_ptr<EncoderStream> stream);
    // The open stream of that handle, or null.
    EncoderStream* Find(HBE_STREAM handle);
    // Ends an open stream, keeping its tag frame waiting. False for an unknown handle.
    bool Close(HBE_STREAM handle);
    // The tag frame of a flushed stream, open or closed; null if there is none (yet).
    const TagFrame* FindTag(HBE_STREAM handle);
    // Forgets the tag frame once it was written.
    void DropTag(HBE_STREAM handle);
    // The handle was given out, whether or not its stream is still open.
    bool Issued(HBE_STREAM handle) const { return handle != 0 && handle < m_next; }

  private:
    std::map<HBE_STREAM, std::unique_ptr<EncoderStream>> m_open;
    std::deque<std::pair<HBE_STREAM, TagFrame>> m_waiting;
    HBE_STREAM m_next = 1;
};

}  // namespace tavrel::lame_enc
