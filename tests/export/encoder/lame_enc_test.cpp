// The project's encoder library, loaded by its name from beside this program and driven
// through the binding in the export's order; its files checked with mpg123, ffprobe and file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "be_config.h"
#include "encoder_library.h"
#include "file_bytes.h"
#include "mp3_inspection.h"
#include "temp_dir.h"

namespace tavrel {
namespace {

using testing::HeaderBits;
using testing::ProbeAudioStream;

// Runs the real encoder library from settings record to finished file and judges the result with
// outside decoders and by reading header and tag bytes directly. Most tests go through EncodeFile,
// which keeps the order the library needs: start, encode, flush, close the stream, close the file,
// then write the tag. The handle it returns stays useful after closing, because the library holds
// a flushed stream's tag until it is written. The later tests call the entry points directly to
// pin error codes, refused arguments and how long a tag is kept.
constexpr std::uint32_t kRate = 32000;
constexpr std::size_t kFullClip = 960000;  // 30 s
// Where the tag starts in a mono MPEG-1 frame: header and 17 bytes of side information.
constexpr std::size_t kMonoTagOffset = 21;

// Chooses the tag call EncodeFile makes once the file is closed. None leaves the tag unwritten, so
// that a test can make the call itself and check its result.
enum class TagStep { InfoTag, VbrHeader, None };

// What one run of EncodeFile saw. The codes start at ~0u so that a call that was never reached
// does not read as a success, and stream keeps the closed handle for later beWriteInfoTag calls.
struct Encoding {
    BE_ERR init = ~0u;
    std::uint32_t chunk = 0;
    std::uint32_t bufferSize = 0;
    HBE_STREAM stream = 0;
    std::uint32_t flushBytes = 0;
    BE_ERR tag = ~0u;
    bool allCallsSucceeded = false;
};

// The export's order: open the file, start, encode chunk by chunk (at least once), flush,
// close the stream, close the file, then the tag.
Encoding EncodeFile(const EncoderEntryPoints& entry, const BE_CONFIG& config,
                    std::span<const std::int16_t> samples, const std::string& path,
                    TagStep tagStep = TagStep::InfoTag) {
    Encoding result;
    std::FILE* file = std::fopen(path.c_str(), "wb+");
    if (file == nullptr) {
        return result;
    }
    result.init = entry.beInitStream(&config, &result.chunk, &result.bufferSize, &result.stream);
    // A chunk size of 0 is refused as well, since the loop below would then never advance.
    if (result.init != BE_ERR_SUCCESSFUL || result.chunk == 0) {
        std::fclose(file);
        return result;
    }
    std::vector<std::uint8_t> output(result.bufferSize);
    std::uint32_t written = 0;
    bool ok = true;
    std::size_t done = 0;
    // The body runs once even for an empty clip, so the encoder still gets one call with a count
    // of 0.
    do {
        // The last chunk is usually shorter: 160000 samples in chunks of 1152 give 138 full chunks
        // and a last one of 1024.
        const auto chunk =
            static_cast<std::uint32_t>(std::min<std::size_t>(samples.size() - done, result.chunk));
        // The order of these conditions matters: written counts only after a successful call, and
        // it is checked against the buffer size before fwrite reads that many bytes from the
        // buffer.
        ok = entry.beEncodeChunk(result.stream, chunk, samples.data() + done, output.data(),
                                 &written) == BE_ERR_SUCCESSFUL &&
             written <= result.bufferSize &&
             std::fwrite(output.data(), 1, written, file) == written;
        done += chunk;
    } while (ok && done < samples.size());
    // The flush is skipped after a failed chunk, and written then still holds the count of an
    // earlier call. flushBytes therefore has a meaning only when allCallsSucceeded is true.
    ok = ok && entry.beDeinitStream(result.stream, output.data(), &written) == BE_ERR_SUCCESSFUL &&
         std::fwrite(output.data(), 1, written, file) == written;
    result.flushBytes = written;
    // The stream is closed on failure too, so a broken run leaves no open stream behind.
    entry.beCloseStream(result.stream);
    // The file must be closed before the tag step: the library opens it again by its path, and
    // data still in the stdio buffer would be missing from it.
    std::fclose(file);
    if (ok && tagStep == TagStep::InfoTag) {
        result.tag = entry.beWriteInfoTag(result.stream, path.c_str());
    } else if (ok && tagStep == TagStep::VbrHeader) {
        result.tag = entry.beWriteVBRHeader(path.c_str());
    }
    // Covers encoding, flushing and the file writes but not the tag call, whose code the caller
    // checks in tag.
    result.allCallsSucceeded = ok;
    return result;
}

// Reads the 32-bit fields of the tag, which are stored with the highest byte first: 00 00 02 40
// gives 576. The caller makes sure that four bytes are there.
std::uint32_t BigEndianAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
                                      bytes[at + 3]);
}

// Gives an empty string when too few bytes are left, so a truncated file fails the comparison with
// a marker instead of being read past its end.
std::string TextAt(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
    return bytes.size() - at < length
               ? std::string()
               : std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
}

// Loads the encoder through the current loader by its library name and gives each test its own
// directory. GoogleTest builds a new fixture for each test, so every test starts with its own
// binding.
class LameEncoder : public ::testing::Test {
  protected:
    // The checks stand here because a fatal failure in SetUp keeps the test body from running with
    // null entry points. beWriteInfoTag needs its own check, as HasRequiredEntryPoints is true
    // without it.
    void SetUp() override {
        ASSERT_TRUE(encoder.HasRequiredEntryPoints()) << kEncoderLibraryName;
        ASSERT_NE(encoder.EntryPoints().beWriteInfoTag, nullptr);
    }

    const EncoderEntryPoints& entry() const { return encoder.EntryPoints(); }

    EncoderLibrary encoder = EncoderLibrary::Load();
    testing::TempDir dir;
};

TEST_F(LameEncoder, FullClipOfAToneDecodesToTheSameToneAtTheSameLength) {
    const auto tone = testing::Tone(1000, kRate, kFullClip, 8000);
    const std::string mp3 = dir.File("tone.mp3");
    const Encoding encoding = EncodeFile(entry(), MakeExportSettings(), tone, mp3);
    ASSERT_TRUE(encoding.allCallsSucceeded);
    EXPECT_EQ(encoding.chunk, 1152u);
    // The usual worst case for LAME's output buffer, 1.25 times the samples plus 7200 bytes: 1440
    // + 7200 = 8640 for one chunk.
    EXPECT_GE(encoding.bufferSize, 1152u * 5 / 4 + 7200);
    EXPECT_EQ(encoding.tag, BE_ERR_SUCCESSFUL);

    const auto decoded = testing::DecodeWithMpg123(mp3, dir.File("tone.raw"));
    ASSERT_TRUE(decoded.has_value());
    // The info tag tells the decoder the encoder's delay and padding.
    EXPECT_NEAR(static_cast<double>(decoded->size()), kFullClip, 1152);
    // Leaves out the first and the last second, where the codec's start and end would disturb the
    // measurement. Of 960000 samples 896000 remain, which is 28 s.
    const auto middle = std::span(*decoded).subspan(kRate, kFullClip - 2 * kRate);
    const double seconds = static_cast<double>(middle.size()) / kRate;
    // A sine crosses zero twice in each period, so 1000 Hz over 28 s gives 56000 crossings; half a
    // percent allows 280 either way.
    EXPECT_NEAR(static_cast<double>(testing::ZeroCrossings(middle)), 2000 * seconds,
                0.005 * 2000 * seconds);
    // The RMS of a sine is its amplitude divided by the square root of 2: 8000 gives about 5657,
    // with 5 percent or about 283 allowed either way.
    EXPECT_NEAR(testing::Rms(middle), 8000 / std::sqrt(2.0), 0.05 * 8000 / std::sqrt(2.0));
}

TEST_F(LameEncoder, ExportSettingsGiveMpeg1LayerIIIMono32kHzVbrFrom128kWithXingTag) {
    const auto tone = testing::Tone(1000, kRate, 5 * kRate, 8000);
    const std::string mp3 = dir.File("settings.mp3");
    ASSERT_TRUE(EncodeFile(entry(), MakeExportSettings(), tone, mp3).allCallsSucceeded);

    const auto probe = ProbeAudioStream(mp3);
    EXPECT_EQ(probe.at("codec_name"), "mp3");
    EXPECT_EQ(probe.at("sample_rate"), "32000");
    EXPECT_EQ(probe.at("channels"), "1");
    // The record's preset (R3MIX) makes a VBR stream; its bitrate is the floor.
    EXPECT_GE(std::stod(probe.at("bit_rate")), 128000);
    const std::string verdict = testing::FileVerdict(mp3);
    for (const char* part : {"layer III", "v1", "32 kHz", "Monaural"}) {
        EXPECT_NE(verdict.find(part), std::string::npos) << part << " in " << verdict;
    }

    const auto bytes = testing::ReadFileBytes(mp3);
    const auto bits = HeaderBits(bytes);
    ASSERT_TRUE(bits.has_value());
    // These are the raw codes of the MPEG frame header, not version numbers: version 3 means
    // MPEG-1, layer 1 means Layer III and channel mode 3 means mono.
    EXPECT_EQ(bits->version, 3u);
    EXPECT_EQ(bits->layer, 1u);
    EXPECT_EQ(bits->channelMode, 3u);
    EXPECT_TRUE(bits->original);
    EXPECT_FALSE(bits->copyright);
    EXPECT_FALSE(bits->crcProtected);
    EXPECT_FALSE(bits->privateBit);
    EXPECT_EQ(bits->emphasis, 0u);
    EXPECT_EQ(TextAt(bytes, kMonoTagOffset, 4), "Xing");
    // The encoder's name follows the fields of the Xing tag: marker 4, flags 4, frame count 4,
    // byte count 4, seek table 100 and quality 4 make 120 bytes.
    EXPECT_EQ(TextAt(bytes, kMonoTagOffset + 120, 4), "LAME");
    // Frames counted in the tag: the audio frames after the tag's own.
    EXPECT_EQ(std::to_string(BigEndianAt(bytes, kMonoTagOffset + 8)), probe.at("nb_read_packets"));
    // The byte count covers the whole file, the tag's own frame included.
    EXPECT_EQ(BigEndianAt(bytes, kMonoTagOffset + 12), bytes.size());
}

// An empty span makes EncodeFile send one chunk of 0 samples, so everything in this file comes
// from the flush and the tag call.
TEST_F(LameEncoder, EmptyStreamStillGivesAValidFileWithFlushBytesAndTag) {
    const std::string mp3 = dir.File("empty.mp3");
    const Encoding encoding = EncodeFile(entry(), MakeExportSettings(), {}, mp3);
    ASSERT_TRUE(encoding.allCallsSucceeded);
    EXPECT_GT(encoding.flushBytes, 0u);
    EXPECT_EQ(encoding.tag, BE_ERR_SUCCESSFUL);
    const auto bytes = testing::ReadFileBytes(mp3);
    EXPECT_EQ(TextAt(bytes, kMonoTagOffset, 4), "Xing");
    EXPECT_EQ(BigEndianAt(bytes, kMonoTagOffset + 12), bytes.size());
    // Too short for ffprobe's format detection; file and mpg123 take it.
    const std::string verdict = testing::FileVerdict(mp3);
    EXPECT_NE(verdict.find("layer III, v1, 128 kbps, 32 kHz, Monaural"), std::string::npos)
        << verdict;
    const auto decoded = testing::DecodeWithMpg123(mp3, dir.File("empty.raw"));
    ASSERT_TRUE(decoded.has_value());
    // No samples went in, so at most one frame of 1152 may come out.
    EXPECT_LE(decoded->size(), 1152u);
}

// beWriteVBRHeader gets no handle, so whatever it puts into the tag has to come from the file
// itself. Each result is therefore compared with the file's size or with ffprobe's own packet
// count.
TEST_F(LameEncoder, VbrHeaderFromThePathAloneCountsTheFileAndKeepsAnExistingTag) {
    const auto tone = testing::Tone(1000, kRate, 3 * kRate, 8000);
    const std::string mp3 = dir.File("header.mp3");
    const Encoding encoding =
        EncodeFile(entry(), MakeExportSettings(), tone, mp3, TagStep::VbrHeader);
    ASSERT_TRUE(encoding.allCallsSucceeded);
    EXPECT_EQ(encoding.tag, BE_ERR_SUCCESSFUL);
    const auto bytes = testing::ReadFileBytes(mp3);
    // The same settings give "Xing" through beWriteInfoTag. Here the marker follows from the file
    // alone: this one gets "Info", the stereo file below "Xing".
    EXPECT_EQ(TextAt(bytes, kMonoTagOffset, 4), "Info");
    EXPECT_EQ(BigEndianAt(bytes, kMonoTagOffset + 4), 0x7u);  // frames, bytes, seek table
    const auto probe = ProbeAudioStream(mp3);
    EXPECT_EQ(std::to_string(BigEndianAt(bytes, kMonoTagOffset + 8)), probe.at("nb_read_packets"));
    EXPECT_EQ(BigEndianAt(bytes, kMonoTagOffset + 12), bytes.size());
    // The seek table starts at the first audio frame, after the tag's 576 bytes, and rises.
    EXPECT_EQ(bytes[kMonoTagOffset + 16], 576 * 256 / bytes.size());
    // The table's 100 entries lie between offsets 16 and 116 of the tag, right after the byte
    // count.
    EXPECT_TRUE(
        std::is_sorted(bytes.begin() + kMonoTagOffset + 16, bytes.begin() + kMonoTagOffset + 116));
    const auto decoded = testing::DecodeWithMpg123(mp3, dir.File("header.raw"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_GE(decoded->size(), tone.size());
    // The decoded length is not held to the input's length here: up to three frames of codec delay
    // and padding may remain at the ends.
    EXPECT_LE(decoded->size(), tone.size() + 3 * 1152);

    // With a CRC the tag stays where decoders look for it: after header and side information.
    BE_CONFIG protectedStereo = MakeExportSettings();
    protectedStereo.nMode = BE_MP3_MODE_STEREO;
    protectedStereo.bCRC = 1;
    const std::string crc = dir.File("crc.mp3");
    ASSERT_EQ(EncodeFile(entry(), protectedStereo, testing::Tone(1000, kRate, kRate, 8000, 2), crc,
                         TagStep::VbrHeader)
                  .tag,
              BE_ERR_SUCCESSFUL);
    const auto crcBytes = testing::ReadFileBytes(crc);
    // Stereo MPEG-1 frames have 32 bytes of side information after the 4-byte header. The two CRC
    // bytes are not counted in, so the tag starts at 36 and not at 38.
    EXPECT_EQ(TextAt(crcBytes, 4 + 32, 4), "Xing");
    EXPECT_EQ(std::to_string(BigEndianAt(crcBytes, 4 + 32 + 8)),
              ProbeAudioStream(crc).at("nb_read_packets"));

    // A second call, or one after beWriteInfoTag, finds a tag and changes nothing.
    ASSERT_EQ(entry().beWriteVBRHeader(mp3.c_str()), BE_ERR_SUCCESSFUL);
    // Compares the whole file, so a rewrite of the tag with other values would fail even if the
    // marker stayed the same.
    EXPECT_EQ(testing::ReadFileBytes(mp3), bytes);
    const std::string tagged = dir.File("tagged.mp3");
    ASSERT_EQ(EncodeFile(entry(), MakeExportSettings(), tone, tagged).tag, BE_ERR_SUCCESSFUL);
    const auto withInfoTag = testing::ReadFileBytes(tagged);
    ASSERT_EQ(entry().beWriteVBRHeader(tagged.c_str()), BE_ERR_SUCCESSFUL);
    EXPECT_EQ(testing::ReadFileBytes(tagged), withInfoTag);
}

TEST_F(LameEncoder, RecordSettingsReachTheStream) {
    // One change to the export's record and what must show in the file. A null bitRate or an empty
    // header skips that check, as for the variable-bitrate rows, which have no single rate to
    // compare.
    struct Case {
        const char* name;
        std::function<void(BE_CONFIG&)> change;
        unsigned channels;
        const char* sampleRate;
        const char* bitRate;  // of a constant-bitrate stream, else nullptr
        const char* verdict;  // part of file's verdict
        const char* marker;   // the tag's marker
        std::function<void(const testing::FrameHeaderBits&)> header;
    };
    const Case cases[] = {
        {"joint stereo 44.1 kHz 192k, CRC, copyright, not original",
         [](BE_CONFIG& c) {
             c.nMode = BE_MP3_MODE_JSTEREO;
             c.dwSampleRate = 44100;
             c.dwBitrate = 192;
             c.bCRC = 1;
             c.bCopyright = 1;
             c.bOriginal = 0;
         },
         2, "44100", "192000", "v1, 192 kbps, 44.1 kHz, JntStereo", "Info",
         [](const testing::FrameHeaderBits& bits) {
             EXPECT_TRUE(bits.crcProtected);
             EXPECT_TRUE(bits.copyright);
             EXPECT_FALSE(bits.original);
         }},
        {"stereo 48 kHz 320k",
         [](BE_CONFIG& c) {
             c.nMode = BE_MP3_MODE_STEREO;
             c.dwSampleRate = 48000;
             c.dwBitrate = 320;
         },
         2, "48000", "320000", "v1, 320 kbps, 48 kHz, Stereo", "Info",
         [](const testing::FrameHeaderBits& bits) { EXPECT_EQ(bits.channelMode, 0u); }},
        {"MPEG-2 22.05 kHz 64k, private bit; the emphasis is not applied (as by the Windows "
         "library)",
         [](BE_CONFIG& c) {
             c.dwMpegVersion = MPEG2;
             c.dwSampleRate = 22050;
             c.dwBitrate = 64;
             c.bPrivate = 1;
             c.dwEmphasis = 1;
         },
         1, "22050", "64000", "v2,  64 kbps, 22.05 kHz, Monaural", "Info",
         [](const testing::FrameHeaderBits& bits) {
             // In the frame header, version code 2 stands for MPEG-2.
             EXPECT_EQ(bits.version, 2u);
             EXPECT_TRUE(bits.privateBit);
             EXPECT_EQ(bits.emphasis, 0u);
         }},
        {"resampled from 32 kHz to 24 kHz (MPEG-2) 64k",
         [](BE_CONFIG& c) {
             c.dwMpegVersion = MPEG2;
             // The version must fit the output rate, not the input rate: 32 kHz goes in, which is
             // an MPEG-1 rate, but 24 kHz comes out, which is an MPEG-2 rate.
             c.dwReSampleRate = 24000;
             c.dwBitrate = 64;
         },
         1, "24000", "64000", "v2,  64 kbps, 24 kHz, Monaural", "Info", nullptr},
        {"VBR quality 2 from 32k to 320k",
         [](BE_CONFIG& c) {
             c.bEnableVBR = 1;
             c.nVBRQuality = 2;
             // With VBR on, dwBitrate is the lower bound and dwMaxBitrate the upper one.
             c.dwBitrate = 32;
             c.dwMaxBitrate = 320;
         },
         1, "32000", nullptr, "v1", "Xing", nullptr},
        {"ABR 96 kbit/s",
         [](BE_CONFIG& c) {
             c.bEnableVBR = 1;
             c.nVbrMethod = VBR_METHOD_ABR;
             // The mean is given in bits per second, while dwBitrate counts kilobits.
             c.dwVbrAbr_bps = 96000;
             // A bitrate of 0 is accepted here because ABR takes its mean from dwVbrAbr_bps; at a
             // constant bitrate the same 0 is refused, as the test of bad records shows.
             c.dwBitrate = 0;
         },
         1, "32000", nullptr, "v1", "Xing", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a preset, which would choose the encoder's settings over the record's.
        BE_CONFIG config = MakeExportSettings();
        config.nPreset = -1;
        c.change(config);
        // The tone is made at the input rate, read after the change was applied. When the stream
        // is resampled this differs from the rate the file must have, which is why c.sampleRate is
        // separate.
        const std::uint32_t rate = config.dwSampleRate;
        const auto tone = testing::Tone(440, rate, 2 * rate, 8000, c.channels);
        const std::string mp3 = dir.File("case.mp3");
        const Encoding encoding = EncodeFile(entry(), config, tone, mp3);
        ASSERT_TRUE(encoding.allCallsSucceeded);
        EXPECT_EQ(encoding.tag, BE_ERR_SUCCESSFUL);
        const auto probe = ProbeAudioStream(mp3);
        EXPECT_EQ(probe.at("channels"), std::to_string(c.channels));
        EXPECT_EQ(probe.at("sample_rate"), c.sampleRate);
        if (c.bitRate != nullptr) {
            EXPECT_EQ(probe.at("bit_rate"), c.bitRate);
        }
        const std::string verdict = testing::FileVerdict(mp3);
        EXPECT_NE(verdict.find(c.verdict), std::string::npos) << verdict;
        const auto bytes = testing::ReadFileBytes(mp3);
        // Searches the start of the file instead of one offset, because the tag's place depends on
        // version and channels: 21 for mono MPEG-1, 36 for stereo MPEG-1 and 13 for mono MPEG-2.
        // All of these fit within 64 bytes.
        const std::string text(bytes.begin(), bytes.begin() + 64);
        EXPECT_NE(text.find(c.marker), std::string::npos);
        const auto bits = HeaderBits(bytes);
        ASSERT_TRUE(bits.has_value());
        if (c.header) {
            c.header(*bits);
        }
    }
}

// Checks the rate that comes out of ABR encoding, where the table above checks only that the
// settings are accepted and the marker is right.
TEST_F(LameEncoder, AverageBitrateHoldsItsMean) {
    BE_CONFIG config = MakeExportSettings();
    config.nPreset = -1;  // the export's preset would choose its own VBR method
    config.bEnableVBR = 1;
    config.nVbrMethod = VBR_METHOD_ABR;
    config.dwVbrAbr_bps = 64000;
    config.dwBitrate = 0;
    // Noise, which needs every bit the mean allows (a pure tone would need far fewer).
    std::vector<std::int16_t> noise(10 * kRate);
    // A fixed seed gives the same noise in every run, so the measured bitrate does not change from
    // one run to the next.
    std::uint32_t state = 1;
    for (auto& sample : noise) {
        state = state * 1664525u + 1013904223u;
        // The upper 16 bits of the state, 0 to 65535, are shifted to -32768 to 32767 and then
        // divided by 4, which leaves samples from -8192 to 8191.
        sample = static_cast<std::int16_t>(static_cast<std::int32_t>(state >> 16) - 32768) / 4;
    }
    const std::string mp3 = dir.File("abr.mp3");
    ASSERT_TRUE(EncodeFile(entry(), config, noise, mp3).allCallsSucceeded);
    const double bitRate = std::stod(ProbeAudioStream(mp3).at("bit_rate"));
    // A quarter of the mean is allowed either way, so 48000 to 80000 bits per second pass.
    EXPECT_NEAR(bitRate, 64000, 16000);
}

TEST_F(LameEncoder, InitRefusesBadRecordsWithAClearCodeAndNoStream) {
    // One faulty record and the code it must give. A wrong dwConfig, size or version is
    // BE_ERR_INVALID_FORMAT; a recognised record with a value the encoder cannot use is
    // BE_ERR_INVALID_FORMAT_PARAMETERS.
    struct Case {
        const char* name;
        std::function<void(BE_CONFIG&)> change;
        BE_ERR expected;
    };
    // Each row spoils one point of an otherwise good record, so the code can be traced to it. In
    // the confirmed quality rows the high byte is the complement of the low one: 0xF30C carries
    // 0x0C, which is 12, with 0xF3, and 0xF807 carries 7 with 0xF8.
    const Case cases[] = {
        {"dwConfig not LAME", [](BE_CONFIG& c) { c.dwConfig = 0; }, BE_ERR_INVALID_FORMAT},
        {"record size 330", [](BE_CONFIG& c) { c.dwStructSize = 330; }, BE_ERR_INVALID_FORMAT},
        {"record version 0", [](BE_CONFIG& c) { c.dwStructVersion = 0; }, BE_ERR_INVALID_FORMAT},
        {"sample rate 0", [](BE_CONFIG& c) { c.dwSampleRate = 0; },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"sample rate 12345", [](BE_CONFIG& c) { c.dwSampleRate = 12345; },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"44.1 kHz as MPEG-2",
         [](BE_CONFIG& c) {
             c.dwMpegVersion = MPEG2;
             c.dwSampleRate = 44100;
         },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"22.05 kHz as MPEG-1", [](BE_CONFIG& c) { c.dwSampleRate = 22050; },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"MPEG version 2", [](BE_CONFIG& c) { c.dwMpegVersion = 2; },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"bitrate 100", [](BE_CONFIG& c) { c.dwBitrate = 100; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"bitrate 0 at a constant bitrate", [](BE_CONFIG& c) { c.dwBitrate = 0; },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"320k in MPEG-2",
         [](BE_CONFIG& c) {
             c.dwMpegVersion = MPEG2;
             c.dwSampleRate = 22050;
             // MPEG-2 Layer III ends at 160 kbit/s, so this bitrate exists only for MPEG-1.
             c.dwBitrate = 320;
         },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"dual channel", [](BE_CONFIG& c) { c.nMode = BE_MP3_MODE_DUALCHANNEL; },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"mode 7", [](BE_CONFIG& c) { c.nMode = 7; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"emphasis 2 (reserved)", [](BE_CONFIG& c) { c.dwEmphasis = 2; },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"confirmed quality 12", [](BE_CONFIG& c) { c.nQuality = 0xF30C; },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"VBR quality 10",
         [](BE_CONFIG& c) {
             c.bEnableVBR = 1;
             c.nVBRQuality = 10;
         },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"ABR mean of 1 kbit/s",
         [](BE_CONFIG& c) {
             c.bEnableVBR = 1;
             c.nVbrMethod = VBR_METHOD_ABR;
             c.dwVbrAbr_bps = 1000;
         },
         BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"confirmed quality 7 (accepted)", [](BE_CONFIG& c) { c.nQuality = 0xF807; },
         BE_ERR_SUCCESSFUL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BE_CONFIG config = MakeExportSettings();
        c.change(config);
        // The outputs start at 77 so that the zeros expected after a refusal must have been
        // written by the call itself.
        std::uint32_t chunk = 77;
        std::uint32_t bufferSize = 77;
        HBE_STREAM stream = 77;
        EXPECT_EQ(entry().beInitStream(&config, &chunk, &bufferSize, &stream), c.expected);
        if (c.expected == BE_ERR_SUCCESSFUL) {
            // The accepted row opens a real stream, which has to be closed again.
            EXPECT_EQ(entry().beCloseStream(stream), BE_ERR_SUCCESSFUL);
        } else {
            EXPECT_EQ(chunk, 0u);
            EXPECT_EQ(bufferSize, 0u);
            EXPECT_EQ(stream, 0u);
        }
    }

    const BE_CONFIG config = MakeExportSettings();
    std::uint32_t chunk = 0;
    std::uint32_t bufferSize = 0;
    HBE_STREAM stream = 0;
    // Each of the four pointers is null once while the other three are good, so every one of them
    // needs its own check.
    EXPECT_EQ(entry().beInitStream(nullptr, &chunk, &bufferSize, &stream), BE_ERR_NULL_ARGUMENT);
    EXPECT_EQ(entry().beInitStream(&config, nullptr, &bufferSize, &stream), BE_ERR_NULL_ARGUMENT);
    EXPECT_EQ(entry().beInitStream(&config, &chunk, nullptr, &stream), BE_ERR_NULL_ARGUMENT);
    EXPECT_EQ(entry().beInitStream(&config, &chunk, &bufferSize, nullptr), BE_ERR_NULL_ARGUMENT);
    // A record that says it is shorter is not read past what it says (the sanitizer watches).
    const auto shortRecord = std::make_unique<std::uint32_t[]>(3);
    // The three words are dwConfig, dwStructVersion and dwStructSize, at offsets 0, 4 and 8. The
    // allocation is exactly 12 bytes long, so reading any later field would leave it.
    shortRecord[0] = BE_CONFIG_LAME;
    shortRecord[1] = 1;
    shortRecord[2] = 12;
    EXPECT_EQ(entry().beInitStream(reinterpret_cast<const BE_CONFIG*>(shortRecord.get()), &chunk,
                                   &bufferSize, &stream),
              BE_ERR_INVALID_FORMAT);
}

// Every refused call is made on one open stream, which must afterwards still encode and flush
// normally.
TEST_F(LameEncoder, StreamCallsRefuseUnknownHandlesAndBadArguments) {
    const BE_CONFIG config = MakeExportSettings();
    std::uint32_t chunk = 0;
    std::uint32_t bufferSize = 0;
    HBE_STREAM stream = 0;
    ASSERT_EQ(entry().beInitStream(&config, &chunk, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
    std::vector<std::uint8_t> output(bufferSize);
    // One sample more than a chunk, so that the oversized request below is refused for its count
    // while its data really exists.
    const std::vector<std::int16_t> samples(chunk + 1, 100);
    std::uint32_t written = 0;
    const HBE_STREAM unknown = stream + 1000;
    const std::string mp3 = dir.File("never.mp3");
    const auto& e = entry();

    EXPECT_EQ(e.beEncodeChunk(0, 10, samples.data(), output.data(), &written),
              BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(e.beEncodeChunk(unknown, 10, samples.data(), output.data(), &written),
              BE_ERR_INVALID_HANDLE);
    // The output buffer was sized by beInitStream for one chunk, so a larger count is refused even
    // by a single sample.
    EXPECT_EQ(e.beEncodeChunk(stream, chunk + 1, samples.data(), output.data(), &written),
              BE_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(e.beEncodeChunk(stream, 10, nullptr, output.data(), &written), BE_ERR_NULL_ARGUMENT);
    EXPECT_EQ(e.beEncodeChunk(stream, 10, samples.data(), nullptr, &written), BE_ERR_NULL_ARGUMENT);
    EXPECT_EQ(e.beEncodeChunk(stream, 10, samples.data(), output.data(), nullptr),
              BE_ERR_NULL_ARGUMENT);
    EXPECT_EQ(e.beDeinitStream(unknown, output.data(), &written), BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(e.beDeinitStream(stream, nullptr, &written), BE_ERR_NULL_ARGUMENT);
    EXPECT_EQ(e.beCloseStream(unknown), BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(e.beWriteInfoTag(unknown, mp3.c_str()), BE_ERR_INVALID_HANDLE);
    // The stream has not been flushed either, so this also shows that the null path is reported
    // before the missing tag.
    EXPECT_EQ(e.beWriteInfoTag(stream, nullptr), BE_ERR_NULL_ARGUMENT);
    EXPECT_EQ(e.beWriteVBRHeader(nullptr), BE_ERR_NULL_ARGUMENT);
    // Not flushed yet: the tag is not final.
    EXPECT_EQ(e.beWriteInfoTag(stream, mp3.c_str()), BE_ERR_NO_TAG);

    // The stream survived all of that.
    EXPECT_EQ(e.beEncodeChunk(stream, chunk, samples.data(), output.data(), &written),
              BE_ERR_SUCCESSFUL);
    EXPECT_EQ(e.beDeinitStream(stream, output.data(), &written), BE_ERR_SUCCESSFUL);
    // A flush ends the stream for encoding and for further flushes; closing is the one call that
    // still accepts the handle as open.
    EXPECT_EQ(e.beDeinitStream(stream, output.data(), &written), BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(e.beEncodeChunk(stream, 10, samples.data(), output.data(), &written),
              BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(e.beCloseStream(stream), BE_ERR_SUCCESSFUL);
    EXPECT_EQ(e.beCloseStream(stream), BE_ERR_INVALID_HANDLE);
    // The refused beWriteInfoTag calls were given this path and must not have created the file.
    EXPECT_FALSE(std::filesystem::exists(mp3));

    // Stereo takes whole left-right pairs.
    BE_CONFIG stereo = MakeExportSettings();
    stereo.nMode = BE_MP3_MODE_STEREO;
    ASSERT_EQ(e.beInitStream(&stereo, &chunk, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
    // The count covers both channels together: 1152 samples for each of two channels make 2304.
    EXPECT_EQ(chunk, 2304u);
    // Three samples would be one pair and a half.
    EXPECT_EQ(e.beEncodeChunk(stream, 3, samples.data(), output.data(), &written),
              BE_ERR_INVALID_FORMAT_PARAMETERS);
    EXPECT_EQ(e.beCloseStream(stream), BE_ERR_SUCCESSFUL);
}

// Runs both tag writers over files that cannot take the tag of one waiting stream, and checks that
// refused calls leave the bytes alone and do not use up that tag.
TEST_F(LameEncoder, TagWritersChangeNoFileThatLacksTheTagFrame) {
    const auto tone = testing::Tone(1000, kRate, kRate, 8000);
    BE_CONFIG untagged = MakeExportSettings();
    untagged.bWriteVBRHeader = 0;
    const std::string audioFirst = dir.File("untagged.mp3");
    const Encoding plain = EncodeFile(entry(), untagged, tone, audioFirst, TagStep::None);
    ASSERT_TRUE(plain.allCallsSucceeded);
    // A stream whose record asked for no tag has none to write.
    EXPECT_EQ(entry().beWriteInfoTag(plain.stream, audioFirst.c_str()), BE_ERR_NO_TAG);

    BE_CONFIG otherFormat = MakeExportSettings();
    otherFormat.dwSampleRate = 44100;
    const std::string otherStream = dir.File("other.mp3");
    // The reserved frame in this file belongs to a 44.1 kHz stream, so the 32 kHz stream's tag
    // must not be put over it.
    ASSERT_TRUE(EncodeFile(entry(), otherFormat, testing::Tone(1000, 44100, 44100, 8000),
                           otherStream, TagStep::None)
                    .allCallsSucceeded);
    const std::string zeros = dir.File("zeros.bin");
    testing::WriteFileBytes(zeros, std::vector<std::uint8_t>(1000, 0));
    const std::string empty = dir.File("empty.bin");
    testing::WriteFileBytes(empty, {});
    const std::string missing = dir.File("missing.mp3");

    const std::string target = dir.File("target.mp3");
    // Left without its tag on purpose: this handle's tag is offered to all the wrong files first
    // and to its own file last.
    const Encoding tagged = EncodeFile(entry(), MakeExportSettings(), tone, target, TagStep::None);
    ASSERT_TRUE(tagged.allCallsSucceeded);

    struct Case {
        // Refers to the strings above, which have to outlive the table.
        const std::string& path;
        BE_ERR infoTag;
        BE_ERR vbrHeader;
    };
    const Case cases[] = {
        {audioFirst, BE_ERR_FILE, BE_ERR_NO_TAG},
        {otherStream, BE_ERR_FILE, BE_ERR_SUCCESSFUL},  // its own reserved frame is filled
        {zeros, BE_ERR_FILE, BE_ERR_FILE},
        {empty, BE_ERR_FILE, BE_ERR_FILE},
        {missing, BE_ERR_FILE, BE_ERR_FILE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto before = testing::ReadFileBytes(c.path);
        // beWriteInfoTag has to come first. beWriteVBRHeader succeeds on the 44.1 kHz file and
        // changes it, after which the comparison with the earlier bytes would no longer hold.
        EXPECT_EQ(entry().beWriteInfoTag(tagged.stream, c.path.c_str()), c.infoTag);
        EXPECT_EQ(testing::ReadFileBytes(c.path), before);
        EXPECT_EQ(entry().beWriteVBRHeader(c.path.c_str()), c.vbrHeader);
        if (c.vbrHeader != BE_ERR_SUCCESSFUL) {
            EXPECT_EQ(testing::ReadFileBytes(c.path), before);
        }
        // Neither call may create the file that was missing.
        EXPECT_EQ(std::filesystem::exists(c.path), c.path != missing);
    }
    // The tag was kept through the failures and goes where it belongs.
    EXPECT_EQ(entry().beWriteInfoTag(tagged.stream, target.c_str()), BE_ERR_SUCCESSFUL);
    // Five refused attempts came before this one, so a refusal keeps the waiting tag, while a
    // successful write uses it up.
    EXPECT_EQ(TextAt(testing::ReadFileBytes(target), kMonoTagOffset, 4), "Xing");
}

TEST_F(LameEncoder, InfoTagGoesAfterAnId3v2TagAtTheStart) {
    const auto tone = testing::Tone(1000, kRate, kRate, 8000);
    const std::string mp3 = dir.File("id3.mp3");
    const Encoding encoding = EncodeFile(entry(), MakeExportSettings(), tone, mp3, TagStep::None);
    ASSERT_TRUE(encoding.allCallsSucceeded);
    // An ID3v2.3 tag of 20 bytes of padding (sizes are synchsafe) put in front of the stream.
    std::vector<std::uint8_t> bytes = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    // The ID3 header takes 10 bytes and its declared content 20, so the first MPEG frame starts at
    // byte 30.
    bytes.resize(30, 0);
    const auto stream = testing::ReadFileBytes(mp3);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    testing::WriteFileBytes(mp3, bytes);

    ASSERT_EQ(entry().beWriteInfoTag(encoding.stream, mp3.c_str()), BE_ERR_SUCCESSFUL);
    const auto tagged = testing::ReadFileBytes(mp3);
    // The ID3 bytes must stay as they were; a writer that assumed the frame at offset 0 would
    // overwrite them.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 30, tagged.begin()));
    // The marker moves by the length of the ID3 tag, to 30 + 21 = 51.
    EXPECT_EQ(TextAt(tagged, 30 + kMonoTagOffset, 4), "Xing");
    const auto decoded = testing::DecodeWithMpg123(mp3, dir.File("id3.raw"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_NEAR(static_cast<double>(decoded->size()), kRate, 1152);
}

// Follows the life of a waiting tag: it becomes available with the flush, survives the close, is
// gone after one successful write, and gives way when too many others wait.
TEST_F(LameEncoder, TagFrameWaitsFromFlushUntilWrittenOnce) {
    const auto tone = testing::Tone(1000, kRate, kRate, 8000);
    const BE_CONFIG config = MakeExportSettings();

    // Written before the stream is closed: once, and not again after closing.
    std::uint32_t chunk = 0;
    std::uint32_t bufferSize = 0;
    HBE_STREAM early = 0;
    ASSERT_EQ(entry().beInitStream(&config, &chunk, &bufferSize, &early), BE_ERR_SUCCESSFUL);
    std::vector<std::uint8_t> output(bufferSize);
    std::uint32_t written = 0;
    // Nothing was encoded, so the flushed bytes alone make up the file that the tag is written to.
    ASSERT_EQ(entry().beDeinitStream(early, output.data(), &written), BE_ERR_SUCCESSFUL);
    const std::string earlyFile = dir.File("early.mp3");
    testing::WriteFileBytes(earlyFile, testing::Bytes(output.data(), output.data() + written));
    EXPECT_EQ(entry().beWriteInfoTag(early, earlyFile.c_str()), BE_ERR_SUCCESSFUL);
    EXPECT_EQ(entry().beWriteInfoTag(early, earlyFile.c_str()), BE_ERR_NO_TAG);
    EXPECT_EQ(entry().beCloseStream(early), BE_ERR_SUCCESSFUL);
    // Closing the stream must not bring back a tag that was already written.
    EXPECT_EQ(entry().beWriteInfoTag(early, earlyFile.c_str()), BE_ERR_NO_TAG);

    // After closing, as the export does: once.
    const std::string late = dir.File("late.mp3");
    const Encoding closed = EncodeFile(entry(), config, tone, late);
    ASSERT_EQ(closed.tag, BE_ERR_SUCCESSFUL);
    EXPECT_EQ(entry().beWriteInfoTag(closed.stream, late.c_str()), BE_ERR_NO_TAG);

    // Tags never asked for are dropped, the oldest first, after 16 closed streams.
    const std::string oldest = dir.File("oldest.mp3");
    const Encoding first = EncodeFile(entry(), config, tone, oldest, TagStep::None);
    ASSERT_TRUE(first.allCallsSucceeded);
    // Together with the first stream these sixteen make 17 tags that nobody asked for, one more
    // than are kept, so the first is dropped.
    for (int i = 0; i < 16; ++i) {
        HBE_STREAM stream = 0;
        ASSERT_EQ(entry().beInitStream(&config, &chunk, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
        // The buffer from the first stream is used again, which works because each of these
        // streams has the same settings and so the same buffer size.
        ASSERT_EQ(entry().beDeinitStream(stream, output.data(), &written), BE_ERR_SUCCESSFUL);
        ASSERT_EQ(entry().beCloseStream(stream), BE_ERR_SUCCESSFUL);
    }
    EXPECT_EQ(entry().beWriteInfoTag(first.stream, oldest.c_str()), BE_ERR_NO_TAG);
    const std::string newest = dir.File("newest.mp3");
    const Encoding last = EncodeFile(entry(), config, tone, newest, TagStep::None);
    // Dropping old tags must not keep a new stream from having its own.
    EXPECT_EQ(entry().beWriteInfoTag(last.stream, newest.c_str()), BE_ERR_SUCCESSFUL);

    // A stream left open goes with the library (the sanitizer build sees no leak).
    HBE_STREAM abandoned = 0;
    ASSERT_EQ(entry().beInitStream(&config, &chunk, &bufferSize, &abandoned), BE_ERR_SUCCESSFUL);
    // The stream gets real data but is neither flushed nor closed, so the library still holds its
    // encoder state when it is unloaded.
    ASSERT_EQ(entry().beEncodeChunk(abandoned, chunk, tone.data(), output.data(), &written),
              BE_ERR_SUCCESSFUL);
    // Comes last because the binding's entry points are null from here on.
    encoder.Unload();
}

}  // namespace
}  // namespace tavrel
