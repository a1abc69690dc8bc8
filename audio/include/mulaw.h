// ITU-T G.711 mu-law, scaled to 16 bits.
#pragma once

#include <cstdint>

namespace tavrel {

std::int16_t MuLawToLinear(std::uint8_t code);
std::uint8_t LinearToMuLaw(std::int16_t sample);
// Compresses `count` samples (a negative count compresses none).
void Pcm16ToMuLaw(std::uint8_t* destination, const std::int16_t* source, int count);
// The same for samples stored as 16-bit little-endian bytes (2 * count of them), and back.
void Pcm16LeToMuLaw(std::uint8_t* destination, const std::uint8_t* source, int count);
void MuLawToPcm16Le(std::uint8_t* destination, const std::uint8_t* source, int count);

}  // namespace tavrel
