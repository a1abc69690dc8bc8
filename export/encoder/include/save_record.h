// Saving a clip as an MP3 file: the Save dialog, then the encoder library, loaded for the one
// call. Nothing is reported: the file is written, or the call ends with everything released.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace tavrel {

// The clip's samples, read only; valid until the export returns.
struct ClipSamples {
    const std::int32_t* samples = nullptr;
    std::int32_t count = 0;
};

// Finds the clip to save. Asked once, after the dialog, so that it sees what the client stored
// while the dialog was open; nullopt when there is none.
using ClipLookup = std::function<std::optional<ClipSamples>()>;

// Proposes `defaultName` in the Save dialog and writes the clip to the chosen path.
void SaveClipAsMp3(std::string_view defaultName, const ClipLookup& findClip);

}  // namespace tavrel
