// RIFF chunk files over bytes in memory: the same chunk logic as the portable files, without a
// file system (fuzzing, tests that need no temporary folder).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chunk_file.h"

namespace tavrel {

// Reads `bytes` from their start; writes replace and extend them. Null without bytes.
std::unique_ptr<ChunkFile> OpenMemoryChunkFile(std::shared_ptr<std::vector<std::uint8_t>> bytes);

// Files by path in memory: OpenForRead finds only a path put in or created before, Create
// starts it empty.
class MemoryChunkFiles final : public ChunkFiles {
  public:
    void Put(const std::string& path, std::vector<std::uint8_t> bytes);
    // The file's bytes as its last writer left them; null for a path never put or created.
    std::shared_ptr<const std::vector<std::uint8_t>> Get(const std::string& path) const;

    std::unique_ptr<ChunkFile> OpenForRead(const std::string& path) override;
    std::unique_ptr<ChunkFile> Create(const std::string& path) override;

  private:
    mutable std::mutex m_lock;
    std::map<std::string, std::shared_ptr<std::vector<std::uint8_t>>> m_files;
};

}  // namespace tavrel
