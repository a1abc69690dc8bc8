#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "file_bytes.h"
#include "memory_chunk_file.h"
#include "temp_dir.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

class MemoryChunkFilesTest : public ::testing::Test {
  protected:
    std::shared_ptr<MemoryChunkFiles> m_files = std::make_shared<MemoryChunkFiles>();
    ScopedReplacement<ChunkFiles> m_replacement{ChunkFilesSeam(), m_files};
};

// An odd data size: the pad byte after the chunk and the sizes written on leaving each chunk.
TEST_F(MemoryChunkFilesTest, SavedInMemoryAsOnDisk) {
    const std::uint8_t pcm8[] = {0x10, 0x80, 0xF0};
    WaveAudio wave(1, 8000, 8);
    wave.SetBytes(pcm8, sizeof pcm8);
    ASSERT_TRUE(wave.SaveWave("clip.wav", false));

    testing::TempDir dir;
    const auto path = dir.File("clip.wav");
    {
        // The same save on disk, through the portable files.
        ScopedReplacement<ChunkFiles> onDisk{ChunkFilesSeam(), MakePortableChunkFiles()};
        ASSERT_TRUE(wave.SaveWave(path, false));
    }

    const auto inMemory = m_files->Get("clip.wav");
    ASSERT_NE(inMemory, nullptr);
    EXPECT_EQ(*inMemory, testing::ReadFileBytes(path));
    EXPECT_EQ(inMemory->size() % 2, 0u);

    WaveAudio again(1, 32000, 16);
    ASSERT_TRUE(again.LoadWave("clip.wav"));
    EXPECT_EQ(again.GetBitsPerSample(), 8);
    ASSERT_EQ(again.GetBufferSize(), 3);
    EXPECT_EQ(std::memcmp(again.GetBuffer(), pcm8, sizeof pcm8), 0);
}

TEST_F(MemoryChunkFilesTest, UnknownPathAndTruncatedFileAreRefused) {
    WaveAudio wave(1, 32000, 16);
    EXPECT_FALSE(wave.LoadWave("missing.wav"));
    EXPECT_EQ(m_files->Get("missing.wav"), nullptr);

    const std::uint8_t pcm16[] = {1, 0, 2, 0};
    wave.SetBytes(pcm16, sizeof pcm16);
    ASSERT_TRUE(wave.SaveWave("whole.wav", false));
    auto cut = *m_files->Get("whole.wav");
    cut.pop_back();
    m_files->Put("cut.wav", cut);
    WaveAudio reader(1, 32000, 16);
    EXPECT_FALSE(reader.LoadWave("cut.wav"));
    EXPECT_EQ(reader.GetBufferSize(), 0);
}

}  // namespace
}  // namespace tavrel
