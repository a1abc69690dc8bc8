// Private to the libpulse device layer: one fragment of a record stream put into the
// handed-over buffer. Calls no library, so that its tests need no server.
//
// A fragment may be a hole (no bytes, only a length: the server had nothing for that span of
// time); it is written as that much silence, as a recorder of the stream does, so that the
// buffer's position keeps to the time that passed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrel::pulse {

struct CaptureBuffer {
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    std::uint32_t position = 0;  // bytes written from the start
    std::uint8_t silence = 0;    // the format's silent byte (0x80 for unsigned 8-bit)
};

// Writes the fragment's bytes (`bytes` null: a hole of `count` bytes of silence) at the
// buffer's position and moves the position past them; what does not fit is dropped. Returns
// the bytes written.
std::uint32_t PutFragment(CaptureBuffer& buffer, const void* bytes, std::size_t count);

}  // namespace tavrel::pulse
