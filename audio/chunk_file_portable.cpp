// RIFF chunk files over the C runtime's byte streams.
#include <cstdio>

#include "chunk_file.h"
#include "regular_file.h"

namespace tavrel {
namespace {

constexpr std::uint32_t kRiff = FourCC('R', 'I', 'F', 'F');

std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void WriteLe32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// A chunk's data plus its pad byte.
std::uint64_t PaddedSize(std::uint32_t size) {
    return static_cast<std::uint64_t>(size) + (size & 1u);
}

class PortableChunkFile final : public ChunkFile {
  public:
    explicit PortableChunkFile(std::FILE* file) : m_file(file) {
        if (std::fseek(m_file, 0, SEEK_END) == 0) {
            const long end = std::ftell(m_file);
            m_size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        }
        std::fseek(m_file, 0, SEEK_SET);
    }
    ~PortableChunkFile() override { Close(); }
    PortableChunkFile(const PortableChunkFile&) = delete;
    PortableChunkFile& operator=(const PortableChunkFile&) = delete;

    bool DescendRiff(ChunkInfo& chunk) override {
        for (;;) {
            const std::uint64_t start = Position();
            std::uint8_t header[12];
            if (!ReadExact(header, sizeof header)) {
                return false;
            }
            const std::uint32_t id = ReadLe32(header);
            const std::uint32_t size = ReadLe32(header + 4);
            if (id == kRiff && ReadLe32(header + 8) == chunk.formType) {
                chunk.id = id;
                chunk.size = size;
                chunk.dataOffset = start + 8;
                chunk.created = false;
                return true;
            }
            if (!Seek(start + 8 + PaddedSize(size))) {
                return false;
            }
        }
    }

    bool DescendChunk(ChunkInfo& chunk, const ChunkInfo& parent) override {
        const std::uint64_t end = parent.dataOffset + parent.size;
        for (;;) {
            const std::uint64_t start = Position();
            if (start >= end || end - start < 8) {
                return false;
            }
            std::uint8_t header[8];
            if (!ReadExact(header, sizeof header)) {
                return false;
            }
            const std::uint32_t id = ReadLe32(header);
            const std::uint32_t size = ReadLe32(header + 4);
            if (id == chunk.id) {
                chunk.size = size;
                chunk.dataOffset = start + 8;
                chunk.created = false;
                return true;
            }
            if (!Seek(start + 8 + PaddedSize(size))) {
                return false;
            }
        }
    }

    std::uint64_t BytesLeft() override {
        const std::uint64_t position = Position();
        return position < m_size ? m_size - position : 0;
    }

    std::int64_t Read(void* data, std::uint32_t length) override {
        const std::size_t got = std::fread(data, 1, length, m_file);
        if (got < length && std::ferror(m_file)) {
            return -1;
        }
        return static_cast<std::int64_t>(got);
    }

    bool CreateChunk(ChunkInfo& chunk, bool riff) override {
        std::uint8_t header[12];
        WriteLe32(header, riff ? kRiff : chunk.id);
        WriteLe32(header + 4, chunk.size);
        WriteLe32(header + 8, chunk.formType);
        const std::size_t length = riff ? 12 : 8;
        const std::uint64_t start = Position();
        if (std::fwrite(header, 1, length, m_file) != length) {
            return false;
        }
        if (riff) {
            chunk.id = kRiff;
        }
        chunk.dataOffset = start + 8;
        chunk.created = true;
        return true;
    }

    std::int64_t Write(const void* data, std::uint32_t length) override {
        if (length == 0) {
            return 0;  // nothing to hand to the stream, whatever `data` is
        }
        const std::size_t put = std::fwrite(data, 1, length, m_file);
        if (put < length && std::ferror(m_file)) {
            return put == 0 ? -1 : static_cast<std::int64_t>(put);
        }
        return static_cast<std::int64_t>(put);
    }

    bool Ascend(ChunkInfo& chunk) override {
        if (!chunk.created) {
            return Seek(chunk.dataOffset + PaddedSize(chunk.size));
        }
        const std::uint64_t end = Position();
        if (end < chunk.dataOffset || end - chunk.dataOffset > 0xFFFFFFFFu) {
            return false;
        }
        const auto size = static_cast<std::uint32_t>(end - chunk.dataOffset);
        std::uint8_t field[4];
        WriteLe32(field, size);
        if (!Seek(chunk.dataOffset - 4) || std::fwrite(field, 1, 4, m_file) != 4 || !Seek(end)) {
            return false;
        }
        if ((size & 1u) != 0) {
            const std::uint8_t pad = 0;
            if (std::fwrite(&pad, 1, 1, m_file) != 1) {
                return false;
            }
        }
        chunk.size = size;
        return std::fflush(m_file) == 0;
    }

    bool Close() override {
        if (m_file == nullptr) {
            return true;
        }
        const bool ok = std::fclose(m_file) == 0;
        m_file = nullptr;
        return ok;
    }

  private:
    std::uint64_t Position() {
        const long position = std::ftell(m_file);
        return position > 0 ? static_cast<std::uint64_t>(position) : 0;
    }

    // A position beyond what a long can address lies past the end of any file we handle.
    bool Seek(std::uint64_t position) {
        if (position > 0x7FFFFFFFu) {
            return std::fseek(m_file, 0, SEEK_END) == 0;
        }
        return std::fseek(m_file, static_cast<long>(position), SEEK_SET) == 0;
    }

    bool ReadExact(std::uint8_t* data, std::size_t length) {
        return std::fread(data, 1, length, m_file) == length;
    }

    std::FILE* m_file;
    std::uint64_t m_size = 0;
};

}  // namespace

std::unique_ptr<ChunkFile> OpenChunkFileForRead(const std::string& path) {
    std::uint64_t size = 0;
    std::FILE* file = OpenRegularFileForRead(path, size);
    if (file == nullptr) {
        return nullptr;
    }
    return std::make_unique<PortableChunkFile>(file);
}

std::unique_ptr<ChunkFile> CreateChunkFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return nullptr;
    }
    return std::make_unique<PortableChunkFile>(file);
}

}  // namespace tavrel
