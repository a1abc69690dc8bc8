// SaveRecord through the real encoder library: the file decodes to the recorded tone.
#include <cmath>
#include <filesystem>

#include "mp3_inspection.h"
#include "save_record_fixture.h"
#include "special_files.h"

namespace tavrel::testing {
namespace {

constexpr std::uint32_t kRate = 32000;

class SaveRecordMp3 : public SaveRecordFixture {};

TEST_F(SaveRecordMp3, ToneComesBackFromTheFile) {
    const auto tone = Tone(1000, kRate, 2 * kRate, 8000);
    RecordClip(u"tone", tone);
    Save();
    ASSERT_TRUE(std::filesystem::exists(target)) << "the encoder library was not found";

    const auto probe = ProbeAudioStream(target);
    EXPECT_EQ(probe.at("codec_name"), "mp3");
    EXPECT_EQ(probe.at("sample_rate"), "32000");
    EXPECT_EQ(probe.at("channels"), "1");
    // VBR with 128 kbit/s as the floor, as the Windows library makes of the export's record.
    EXPECT_GE(std::stod(probe.at("bit_rate")), 128000);
    const std::string verdict = FileVerdict(target);
    EXPECT_NE(verdict.find("MPEG ADTS, layer III"), std::string::npos) << verdict;
    const Bytes file = ReadFileBytes(target);
    const std::string text(file.begin(), file.end());
    EXPECT_NE(text.find("Xing"), std::string::npos) << "the VBR stream's tag";

    const auto decoded = DecodeWithMpg123(target, dir.File("decoded.raw"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_NEAR(static_cast<double>(decoded->size()), static_cast<double>(tone.size()), 1152.0 * 2)
        << "the same length, within the encoder's delay";
    const double crossingsPerSecond = static_cast<double>(ZeroCrossings(*decoded)) /
                                      (static_cast<double>(decoded->size()) / kRate);
    EXPECT_NEAR(crossingsPerSecond / 2, 1000.0, 20.0);
}

TEST_F(SaveRecordMp3, EmptyClipGivesAValidFile) {
    RecordClip(u"empty", {});
    Save();
    ASSERT_TRUE(std::filesystem::exists(target));
    EXPECT_GT(std::filesystem::file_size(target), 0u);
    const std::string verdict = FileVerdict(target);
    EXPECT_NE(verdict.find("MPEG ADTS, layer III"), std::string::npos) << verdict;
}

// A disk that fills up during the export (16 KiB, one page of it free): the stream's buffer takes
// the last bytes, and only their flush at the close fails. No tag may then describe frames the
// file does not hold; the cut file is removed, and its space is free again.
TEST_F(SaveRecordMp3, AFullDiskLeavesNoCutFile) {
    const std::string disk = dir.File("disk");
    std::filesystem::create_directory(disk);
    const ScopedSmallFileSystem small(disk, 16 * 1024);
    if (!small.Active()) {
        GTEST_SKIP() << "no small file system to fill: " << small.WhyNot();
    }
    WriteFileBytes(disk + "/other", Bytes(12 * 1024, 'o'));
    const auto free = std::filesystem::space(disk).available;
    ASSERT_EQ(free, 4096u);
    // A third of a second: about ten frames, more than the page left.
    RecordClip(u"tone", Tone(1000, kRate, kRate / 3, 8000));
    answer = disk + "/take.mp3";
    Save();
    EXPECT_FALSE(std::filesystem::exists(*answer));
    EXPECT_EQ(std::filesystem::space(disk).available, free);
}

}  // namespace
}  // namespace tavrel::testing
