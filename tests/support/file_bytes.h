// Whole files as bytes, and little-endian fields in them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
std::uint32_t Le32At(const Bytes& bytes, std::size_t offset);
void PutLe32At(Bytes& bytes, std::size_t offset, std::uint32_t value);

}  // namespace tavrel::testing
