// Named files in memory for the engine's WAVE operations.
#include "memory_chunk_file.h"

namespace tavrel {

void MemoryChunkFiles::Put(const std::string& path, std::vector<std::uint8_t> bytes) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_files[path] = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
}

std::shared_ptr<const std::vector<std::uint8_t>> MemoryChunkFiles::Get(
    const std::string& path) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_files.find(path);
    return found == m_files.end() ? nullptr : found->second;
}

std::unique_ptr<ChunkFile> MemoryChunkFiles::OpenForRead(const std::string& path) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_files.find(path);
    if (found == m_files.end()) {
        return nullptr;
    }
    // A reader sees the bytes as they are now, whatever a later writer does to the path.
    return OpenMemoryChunkFile(std::make_shared<std::vector<std::uint8_t>>(*found->second));
}

std::unique_ptr<ChunkFile> MemoryChunkFiles::Create(const std::string& path) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    m_files[path] = bytes;
    return OpenMemoryChunkFile(std::move(bytes));
}

}  // namespace tavrel
