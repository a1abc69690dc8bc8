// Windows: no memory file to hand LoadRaw; the WAVE half of the target still replays.
#include "raw_input.h"

namespace tavrel::testing {

bool LoadRawFromMemory(WaveAudio&, const std::uint8_t*, std::size_t) {
    return false;
}

}  // namespace tavrel::testing
