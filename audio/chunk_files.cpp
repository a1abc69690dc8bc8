// The current chunk files: the portable ones unless a test replaced them.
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

}  // namespace

std::shared_ptr<ChunkFiles> MakePortableChunkFiles() {
    return std::make_shared<PortableChunkFiles>();
}

Seam<ChunkFiles>& ChunkFilesSeam() {
    static Seam<ChunkFiles> seam(MakePortableChunkFiles);
    return seam;
}

}  // namespace tavrel
