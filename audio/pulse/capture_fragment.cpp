#include "capture_fragment.h"

#include <algorithm>
#include <cstring>

namespace tavrel::pulse {

std::uint32_t PutFragment(CaptureBuffer& buffer, const void* bytes, std::size_t count) {
    if (buffer.data == nullptr || buffer.position >= buffer.length) {
        return 0;
    }
    const auto taken =
        static_cast<std::uint32_t>(std::min<std::size_t>(count, buffer.length - buffer.position));
    if (taken == 0) {
        return 0;
    }
    std::uint8_t* at = buffer.data + buffer.position;
    if (bytes != nullptr) {
        std::memcpy(at, bytes, taken);
    } else {
        std::memset(at, buffer.silence, taken);
    }
    buffer.position += taken;
    return taken;
}

}  // namespace tavrel::pulse
