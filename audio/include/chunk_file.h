// The RIFF chunk-file seam: chunk search by identifier, size fix-up on leaving a chunk,
// a pad byte after an odd-sized chunk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "seam.h"

namespace tavrel {

constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

struct ChunkInfo {
    std::uint32_t id = 0;
    std::uint32_t size = 0;      // declared size of the data, form type included for RIFF
    std::uint32_t formType = 0;  // RIFF chunks only
    std::uint64_t dataOffset = 0;
    bool created = false;  // made by CreateChunk: Ascend rewrites its size
};

class ChunkFile {
  public:
    virtual ~ChunkFile() = default;
    // Finds the next top-level RIFF chunk of `chunk.formType` and enters it.
    virtual bool DescendRiff(ChunkInfo& chunk) = 0;
    // Finds the next chunk `chunk.id` inside `parent`, from the current position on, and enters it.
    virtual bool DescendChunk(ChunkInfo& chunk, const ChunkInfo& parent) = 0;
    // Bytes between the current position and the end of the file.
    virtual std::uint64_t BytesLeft() = 0;
    // Returns the number of bytes read, -1 on error.
    virtual std::int64_t Read(void* data, std::uint32_t length) = 0;
    // Creates `chunk.id` (a RIFF chunk of `chunk.formType` when riff is set) at the current
    // position, declaring `chunk.size`, and enters it.
    virtual bool CreateChunk(ChunkInfo& chunk, bool riff) = 0;
    // Returns the number of bytes written, -1 on error.
    virtual std::int64_t Write(const void* data, std::uint32_t length) = 0;
    // Leaves the chunk: a created chunk gets its real size and a pad byte after an odd size;
    // the position moves past the chunk's end.
    virtual bool Ascend(ChunkInfo& chunk) = 0;
    virtual bool Close() = 0;
};

// The portable chunk files. Null when the path cannot be opened or is not a regular file.
std::unique_ptr<ChunkFile> OpenChunkFileForRead(const std::string& path);
// Creates or truncates the file; null when it cannot, or the path names no regular file.
std::unique_ptr<ChunkFile> CreateChunkFile(const std::string& path);

// Where the engine's WAVE operations get their files: the portable ones unless replaced
// (tests hand in files that fail on purpose).
class ChunkFiles {
  public:
    virtual ~ChunkFiles() = default;
    virtual std::unique_ptr<ChunkFile> OpenForRead(const std::string& path) = 0;
    virtual std::unique_ptr<ChunkFile> Create(const std::string& path) = 0;
};

std::shared_ptr<ChunkFiles> MakePortableChunkFiles();
// The files the engine's operations use from now on: the portable ones unless replaced.
Seam<ChunkFiles>& ChunkFilesSeam();

}  // namespace tavrel
