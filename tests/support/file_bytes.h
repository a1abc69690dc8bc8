// Whole files, as bytes or as text, and little-endian fields in them. A file that cannot be
// read reads as empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);
std::uint32_t Le32At(const Bytes& bytes, std::size_t offset);
void PutLe32At(Bytes& bytes, std::size_t offset, std::uint32_t value);

}  // namespace tavrel::testing
