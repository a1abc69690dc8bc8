#include "failing_chunk_files.h"

#include "fault_plan.h"

namespace tavrel::testing {
namespace {

class FailingChunkFile final : public ChunkFile {
  public:
    FailingChunkFile(std::unique_ptr<ChunkFile> file, std::shared_ptr<ChunkFileScript> script)
        : m_file(std::move(file)), m_script(std::move(script)) {
        if (!m_script->failStep.empty()) {
            m_faults.FailAt(m_script->failStep, m_script->failAt);
        }
        ++m_script->openFiles;
    }
    ~FailingChunkFile() override { Close(); }
    FailingChunkFile(const FailingChunkFile&) = delete;
    FailingChunkFile& operator=(const FailingChunkFile&) = delete;

    bool DescendRiff(ChunkInfo& chunk) override {
        return !Fails("DescendRiff") && m_file->DescendRiff(chunk);
    }
    bool DescendChunk(ChunkInfo& chunk, const ChunkInfo& parent) override {
        return !Fails("DescendChunk") && m_file->DescendChunk(chunk, parent);
    }
    std::uint64_t BytesLeft() override { return m_file->BytesLeft(); }
    std::int64_t Read(void* data, std::uint32_t length) override {
        return Fails("Read") ? m_file->Read(data, length / 2) : m_file->Read(data, length);
    }
    bool CreateChunk(ChunkInfo& chunk, bool riff) override {
        return !Fails("CreateChunk") && m_file->CreateChunk(chunk, riff);
    }
    std::int64_t Write(const void* data, std::uint32_t length) override {
        return Fails("Write") ? m_file->Write(data, length / 2) : m_file->Write(data, length);
    }
    bool Ascend(ChunkInfo& chunk) override { return !Fails("Ascend") && m_file->Ascend(chunk); }
    bool Close() override {
        if (m_closed) {
            return true;
        }
        const bool fails = Fails("Close");
        const bool closed = m_file->Close();
        m_closed = true;
        --m_script->openFiles;
        return closed && !fails;
    }

  private:
    bool Fails(const std::string& step) {
        m_script->calls.push_back(step);
        return m_faults.Fails(step);
    }

    std::unique_ptr<ChunkFile> m_file;
    std::shared_ptr<ChunkFileScript> m_script;
    FaultPlan m_faults;  // per file: the script's step, counted in this file
    bool m_closed = false;
};

class FailingChunkFiles final : public ChunkFiles {
  public:
    explicit FailingChunkFiles(std::shared_ptr<ChunkFileScript> script)
        : m_script(std::move(script)) {}
    std::unique_ptr<ChunkFile> OpenForRead(const std::string& path) override {
        return Wrap(OpenChunkFileForRead(path));
    }
    std::unique_ptr<ChunkFile> Create(const std::string& path) override {
        return Wrap(CreateChunkFile(path));
    }

  private:
    std::unique_ptr<ChunkFile> Wrap(std::unique_ptr<ChunkFile> file) {
        if (!file) {
            return nullptr;
        }
        return std::make_unique<FailingChunkFile>(std::move(file), m_script);
    }
    std::shared_ptr<ChunkFileScript> m_script;
};

}  // namespace

ScopedFailingChunkFiles::ScopedFailingChunkFiles()
    : m_script(std::make_shared<ChunkFileScript>()),
      m_replacement(ChunkFilesSeam(), std::make_shared<FailingChunkFiles>(m_script)) {}

ScopedFailingChunkFiles::~ScopedFailingChunkFiles() = default;

}  // namespace tavrel::testing
