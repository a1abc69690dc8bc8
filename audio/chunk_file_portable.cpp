// RIFF chunk files over a byte stream: the C runtime's file streams, or bytes in memory.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chunk_file.h"
#include "memory_chunk_file.h"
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

// What the chunk logic needs of a file: the C runtime's stream calls, with their results.
class FileStream {
  public:
    explicit FileStream(std::FILE* file) : m_file(file) {}
    std::size_t Read(void* data, std::size_t length) { return std::fread(data, 1, length, m_file); }
    std::size_t Write(const void* data, std::size_t length) {
        return std::fwrite(data, 1, length, m_file);
    }
    bool Failed() { return std::ferror(m_file) != 0; }
    long Tell() { return std::ftell(m_file); }
    bool SeekTo(long position) { return std::fseek(m_file, position, SEEK_SET) == 0; }
    bool SeekToEnd() { return std::fseek(m_file, 0, SEEK_END) == 0; }
    bool Flush() { return std::fflush(m_file) == 0; }
    bool IsOpen() const { return m_file != nullptr; }
    bool Close() {
        const bool ok = std::fclose(m_file) == 0;
        m_file = nullptr;
        return ok;
    }

  private:
    std::FILE* m_file;
};

// The same calls over a byte vector: reads stop at its end, writes past it grow it.
class MemoryStream {
  public:
    explicit MemoryStream(std::shared_ptr<std::vector<std::uint8_t>> bytes)
        : m_bytes(std::move(bytes)) {}
    std::size_t Read(void* data, std::size_t length) {
        const std::size_t size = m_bytes->size();
        const std::size_t count = m_position < size ? std::min(length, size - m_position) : 0;
        if (count > 0) {
            std::memcpy(data, m_bytes->data() + m_position, count);
        }
        m_position += count;
        return count;
    }
    std::size_t Write(const void* data, std::size_t length) {
        if (length == 0) {
            return 0;
        }
        if (m_bytes->size() < m_position + length) {
            m_bytes->resize(m_position + length);
        }
        std::memcpy(m_bytes->data() + m_position, data, length);
        m_position += length;
        return length;
    }
    bool Failed() { return false; }
    long Tell() { return static_cast<long>(m_position); }
    // As on a file stream, a position past the end is allowed; a write there fills the gap.
    bool SeekTo(long position) {
        m_position = static_cast<std::size_t>(position);
        return true;
    }
    bool SeekToEnd() {
        m_position = m_bytes->size();
        return true;
    }
    bool Flush() { return true; }
    bool IsOpen() const { return m_bytes != nullptr; }
    bool Close() {
        m_bytes.reset();
        return true;
    }

  private:
    std::shared_ptr<std::vector<std::uint8_t>> m_bytes;
    std::size_t m_position = 0;
};

template <class Stream>
class StreamChunkFile final : public ChunkFile {
  public:
    explicit StreamChunkFile(Stream stream) : m_file(std::move(stream)) {
        if (m_file.SeekToEnd()) {
            const long end = m_file.Tell();
            m_size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        }
        m_file.SeekTo(0);
    }
    ~StreamChunkFile() override { Close(); }
    StreamChunkFile(const StreamChunkFile&) = delete;
    StreamChunkFile& operator=(const StreamChunkFile&) = delete;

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
        const std::size_t got = m_file.Read(data, length);
        if (got < length && m_file.Failed()) {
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
        if (m_file.Write(header, length) != length) {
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
        const std::size_t put = m_file.Write(data, length);
        if (put < length && m_file.Failed()) {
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
        if (!Seek(chunk.dataOffset - 4) || m_file.Write(field, 4) != 4 || !Seek(end)) {
            return false;
        }
        if ((size & 1u) != 0) {
            const std::uint8_t pad = 0;
            if (m_file.Write(&pad, 1) != 1) {
                return false;
            }
        }
        chunk.size = size;
        return m_file.Flush();
    }

    bool Close() override {
        if (!m_file.IsOpen()) {
            return true;
        }
        return m_file.Close();
    }

  private:
    std::uint64_t Position() {
        const long position = m_file.Tell();
        return position > 0 ? static_cast<std::uint64_t>(position) : 0;
    }

    // A position beyond what a long can address lies past the end of any file we handle.
    bool Seek(std::uint64_t position) {
        if (position > 0x7FFFFFFFu) {
            return m_file.SeekToEnd();
        }
        return m_file.SeekTo(static_cast<long>(position));
    }

    bool ReadExact(std::uint8_t* data, std::size_t length) {
        return m_file.Read(data, length) == length;
    }

    Stream m_file;
    std::uint64_t m_size = 0;
};

}  // namespace

std::unique_ptr<ChunkFile> OpenChunkFileForRead(const std::string& path) {
    std::uint64_t size = 0;
    std::FILE* file = OpenRegularFileForRead(path, size);
    if (file == nullptr) {
        return nullptr;
    }
    return std::make_unique<StreamChunkFile<FileStream>>(FileStream(file));
}

std::unique_ptr<ChunkFile> CreateChunkFile(const std::string& path) {
    std::FILE* file = CreateRegularFile(path);
    if (file == nullptr) {
        return nullptr;
    }
    return std::make_unique<StreamChunkFile<FileStream>>(FileStream(file));
}

std::unique_ptr<ChunkFile> OpenMemoryChunkFile(std::shared_ptr<std::vector<std::uint8_t>> bytes) {
    if (!bytes) {
        return nullptr;
    }
    return std::make_unique<StreamChunkFile<MemoryStream>>(MemoryStream(std::move(bytes)));
}

}  // namespace tavrel
