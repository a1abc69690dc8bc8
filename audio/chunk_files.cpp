// The current chunk files: the portable ones unless a test replaced them.
#include <mutex>

#include "chunk_file.h"

namespace tavrel {
namespace {

class PortableChunkFiles final : public ChunkFiles {
  public:
    std::unique_ptr<ChunkFile> OpenForRead(const std::string& path) override {
        return OpenChunkFileForRead(path);
    }
    std::unique_ptr<ChunkFile> Create(const std::string& path) override {
        return CreateChunkFile(path);
    }
};

std::mutex& FilesLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<ChunkFiles>& CurrentFilesSlot() {
    static std::shared_ptr<ChunkFiles> files = MakePortableChunkFiles();
    return files;
}

}  // namespace

std::shared_ptr<ChunkFiles> MakePortableChunkFiles() {
    return std::make_shared<PortableChunkFiles>();
}

std::shared_ptr<ChunkFiles> CurrentChunkFiles() {
    std::lock_guard<std::mutex> guard(FilesLock());
    return CurrentFilesSlot();
}

std::shared_ptr<ChunkFiles> SetCurrentChunkFiles(std::shared_ptr<ChunkFiles> files) {
    std::lock_guard<std::mutex> guard(FilesLock());
    auto previous = CurrentFilesSlot();
    CurrentFilesSlot() = files ? std::move(files) : MakePortableChunkFiles();
    return previous;
}

}  // namespace tavrel
