// On Linux narrow text is UTF-8.
#include "narrow_char.h"

namespace tavrel {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xC2U && lead <= 0xDFU) {
        return 2;
    }
    if (lead >= 0xE0U && lead <= 0xEFU) {
        return 3;
    }
    if (lead >= 0xF0U && lead <= 0xF4U) {
        return 4;
    }
    return 1;
}

}  // namespace

std::size_t PlatformNarrowCharLength(std::string_view text) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(text[0]));
    if (length > text.size()) {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            return 1;
        }
    }
    return length;
}

}  // namespace tavrel
