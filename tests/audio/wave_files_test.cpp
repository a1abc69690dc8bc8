#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "file_bytes.h"
#include "mulaw.h"
#include "scripted_device.h"
#include "temp_dir.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::Le32At;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

void Put(Bytes& out, const char* fourcc) {
    // Byte by byte: GCC 12 at -O2 misreads a range insert here as an overflow.
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(fourcc[i]));
    }
}
void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// A WAVE image: RIFF header, the given chunks, RIFF size fixed.
struct Chunk {
    const char* id;
    Bytes body;
    std::uint32_t declared = 0xFFFFFFFFu;  // the body's size unless set
};

Bytes Riff(const std::vector<Chunk>& chunks) {
    Bytes out;
    Put(out, "RIFF");
    Put32(out, 0);
    Put(out, "WAVE");
    for (const Chunk& c : chunks) {
        Put(out, c.id);
        Put32(out,
              c.declared != 0xFFFFFFFFu ? c.declared : static_cast<std::uint32_t>(c.body.size()));
        out.insert(out.end(), c.body.begin(), c.body.end());
        if (c.body.size() % 2 != 0) {
            out.push_back(0);
        }
    }
    testing::PutLe32At(out, 4, static_cast<std::uint32_t>(out.size() - 8));
    return out;
}

Bytes PcmFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                bool withCbSize = true) {
    Bytes f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * channels * bits / 8);
    Put16(f, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(f, bits);
    if (withCbSize) {
        Put16(f, 0);
    }
    return f;
}

class WaveFiles : public ::testing::Test {
  protected:
    testing::ScopedScriptedDevices devices;
    testing::TempDir dir;
    WaveAudio wave{1, 32000, 16};
    const Bytes sixBytes{0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80};
};

TEST_F(WaveFiles, PcmLayout) {
    wave.SetBytes(sixBytes.data(), 6);
    const std::string path = dir.File("pcm.wav");
    ASSERT_TRUE(wave.SaveWave(path, false));
    Bytes expected;
    Put(expected, "RIFF");
    Put32(expected, 44);
    Put(expected, "WAVE");
    Put(expected, "fmt ");
    Put32(expected, 18);
    const Bytes format = PcmFormat(1, 1, 32000, 16);
    expected.insert(expected.end(), format.begin(), format.end());
    Put(expected, "data");
    Put32(expected, 6);
    expected.insert(expected.end(), sixBytes.begin(), sixBytes.end());
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_EQ(expected.size(), 52u);
}

TEST_F(WaveFiles, MuLawLayoutWithPadByte) {
    wave.SetBytes(sixBytes.data(), 6);
    const std::string path = dir.File("ulaw.wav");
    ASSERT_TRUE(wave.SaveWave(path, true));
    const Bytes file = ReadFileBytes(path);
    ASSERT_EQ(file.size(), 50u);
    EXPECT_EQ(Le32At(file, 4), 42u);
    const Bytes format(file.begin() + 20, file.begin() + 38);
    EXPECT_EQ(format, PcmFormat(7, 1, 32000, 8));
    EXPECT_EQ(Le32At(file, 42), 3u);
    EXPECT_EQ(file[46], LinearToMuLaw(1));
    EXPECT_EQ(file[47], LinearToMuLaw(32767));
    EXPECT_EQ(file[48], LinearToMuLaw(-32768));
    EXPECT_EQ(file[49], 0) << "pad byte";
    EXPECT_EQ(wave.GetBufferSize(), 6) << "the sample buffer is unchanged";
}

TEST_F(WaveFiles, MuLawNeeds16Bits) {
    ASSERT_TRUE(wave.SetFormat(1, 8000, 8));
    const std::string path = dir.File("refused.wav");
    EXPECT_FALSE(wave.SaveWave(path, true));
    EXPECT_EQ(wave.GetErrorText(), "Wave format mismatch.");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WaveFiles, RoundTrips) {
    wave.SetBytes(sixBytes.data(), 6);
    const std::string pcm = dir.File("pcm.wav");
    const std::string ulaw = dir.File("ulaw.wav");
    ASSERT_TRUE(wave.SaveWave(pcm, false));
    ASSERT_TRUE(wave.SaveWave(ulaw, true));

    WaveAudio other(2, 8000, 8);
    ASSERT_TRUE(other.LoadWave(pcm));
    EXPECT_EQ(std::memcmp(&other.GetFormat(), &wave.GetFormat(), sizeof(WaveFormat)), 0);
    ASSERT_EQ(other.GetBufferSize(), 6);
    EXPECT_EQ(Bytes(other.GetBuffer(), other.GetBuffer() + 6), sixBytes);

    ASSERT_TRUE(other.LoadWave(ulaw));
    EXPECT_EQ(other.GetFormat().wFormatTag, 1);
    EXPECT_EQ(other.GetBitsPerSample(), 16);
    EXPECT_EQ(other.GetFormat().nBlockAlign, 2);
    EXPECT_EQ(other.GetFormat().nAvgBytesPerSec, 64000u);
    ASSERT_EQ(other.GetBufferSize(), 6) << "twice the 3 data bytes";
    std::int32_t samples[3];
    ASSERT_EQ(other.GetSamples(samples, 3), 3);
    EXPECT_EQ(samples[0], MuLawToLinear(LinearToMuLaw(1)));
    EXPECT_EQ(samples[1], 32124);
    EXPECT_EQ(samples[2], -32124);
}

TEST_F(WaveFiles, FormatChunksShorterAndLongerThanTheRecord) {
    // 16-byte PCM format: cbSize keeps its former value.
    Bytes data{1, 0, 2, 0};
    const std::string shortFmt = dir.File("short.wav");
    WriteFileBytes(shortFmt, Riff({{"fmt ", PcmFormat(1, 2, 8000, 16, false)}, {"data", data}}));
    ASSERT_TRUE(wave.LoadWave(shortFmt));
    EXPECT_EQ(wave.GetChannels(), 2);
    EXPECT_EQ(wave.GetSamplesPerSec(), 8000u);
    EXPECT_EQ(wave.GetBufferSize(), 4);

    // 40-byte extensible format: the first 18 bytes are taken, the rest skipped.
    Bytes extensible = PcmFormat(0xFFFE, 1, 32000, 16, false);
    Put16(extensible, 22);
    extensible.resize(40, 0xAB);
    const std::string longFmt = dir.File("long.wav");
    WriteFileBytes(longFmt, Riff({{"fmt ", extensible}, {"LIST", {1, 2, 3}}, {"data", data}}));
    ASSERT_TRUE(wave.LoadWave(longFmt));
    EXPECT_EQ(wave.GetFormat().wFormatTag, 0xFFFE);
    EXPECT_EQ(wave.GetFormat().cbSize, 22);
    EXPECT_EQ(Bytes(wave.GetBuffer(), wave.GetBuffer() + 4), data);
}

TEST_F(WaveFiles, MalformedFilesFailWithTheirCodes) {
    const Bytes fmt = PcmFormat(1, 1, 32000, 16);
    const Bytes data{9, 9};
    struct Case {
        const char* name;
        Bytes image;
        const char* error;
    };
    Bytes notRiff = Riff({{"fmt ", fmt}, {"data", data}});
    notRiff[8] = 'X';
    const Case cases[] = {
        {"empty file", {}, "File chunk read error."},
        {"not WAVE", notRiff, "File chunk read error."},
        {"no fmt", Riff({{"data", data}}), "File chunk read error."},
        {"data before fmt", Riff({{"data", data}, {"fmt ", fmt}}), "File chunk read error."},
        {"no data", Riff({{"fmt ", fmt}}), "File chunk read error."},
        {"empty data", Riff({{"fmt ", fmt}, {"data", {}}}), "File data read error."},
        {"data larger than the file", Riff({{"fmt ", fmt}, {"data", data, 1000}}),
         "File data read error."},
        {"data of 4 GiB", Riff({{"fmt ", fmt}, {"data", data, 0xFFFFFFF0u}}),
         "File data read error."},
        {"data above 2 GiB", Riff({{"fmt ", fmt}, {"data", data, 0x80000000u}}),
         "File data read error."},
        {"huge fmt", Riff({{"fmt ", fmt, 0xFFFFFFF0u}, {"data", data}}), "File chunk read error."},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("bad.wav");
        WriteFileBytes(path, c.image);
        wave.SetBytes(sixBytes.data(), 6);
        EXPECT_FALSE(wave.LoadWave(path)) << c.name;
        EXPECT_EQ(wave.GetErrorText(), c.error) << c.name;
        EXPECT_EQ(wave.GetBufferSize(), 6) << c.name << ": sample buffer unchanged";
    }
    EXPECT_FALSE(wave.LoadWave(dir.File("missing.wav")));
    EXPECT_EQ(wave.GetErrorText(), "File open error.");
}

TEST_F(WaveFiles, EveryTruncationOfAValidFileFails) {
    wave.SetBytes(sixBytes.data(), 6);
    const std::string good = dir.File("good.wav");
    ASSERT_TRUE(wave.SaveWave(good, false));
    const Bytes whole = ReadFileBytes(good);
    const std::string path = dir.File("cut.wav");
    for (std::size_t length = 0; length < whole.size(); ++length) {
        WriteFileBytes(path,
                       Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        WaveAudio reader(1, 32000, 16);
        EXPECT_FALSE(reader.LoadWave(path)) << length;
        const std::string error = reader.GetErrorText();
        EXPECT_TRUE(error == "File chunk read error." || error == "File data read error.")
            << length << ": " << error;
        EXPECT_EQ(reader.GetBufferSize(), 0) << length;
    }
}

TEST_F(WaveFiles, UnwritablePaths) {
    EXPECT_FALSE(wave.SaveWave(dir.File("no/such/dir.wav"), false));
    EXPECT_EQ(wave.GetErrorText(), "File open error.");
    EXPECT_FALSE(wave.SaveRaw(dir.File("no/such/dir.raw")));
    EXPECT_EQ(wave.GetErrorText(), "File open error.");
    wave.SetBytes(sixBytes.data(), 6);
    EXPECT_FALSE(wave.LoadRaw(dir.File("missing.raw")));
    EXPECT_EQ(wave.GetErrorText(), "File open error.");
    EXPECT_EQ(wave.GetBufferSize(), 6);
}

TEST_F(WaveFiles, RawFiles) {
    const std::string path = dir.File("samples.raw");
    const Bytes bytes{0, 1, 2, 0x0D, 0x0A, 0x1A, 0xFF};  // no text translation
    wave.SetBytes(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(wave.SaveRaw(path));
    EXPECT_EQ(ReadFileBytes(path), bytes);
    WaveAudio other(1, 8000, 8);
    ASSERT_TRUE(other.LoadRaw(path));
    EXPECT_EQ(other.GetBufferSize(), 7);
    EXPECT_EQ(other.GetSamplesPerSec(), 8000u) << "the format is not changed";
    EXPECT_EQ(Bytes(other.GetBuffer(), other.GetBuffer() + 7), bytes);

    const std::string empty = dir.File("empty.raw");
    WriteFileBytes(empty, {});
    ASSERT_TRUE(other.LoadRaw(empty));
    EXPECT_EQ(other.GetBufferSize(), 0);
    ASSERT_TRUE(other.SaveRaw(path));
    EXPECT_TRUE(ReadFileBytes(path).empty());
}

TEST_F(WaveFiles, CopyAndSetBytes) {
    wave.SetBytes(sixBytes.data(), 6);
    Bytes out(10, 0xEE);
    EXPECT_EQ(wave.CopyBytes(out.data(), 10), 6);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), sixBytes);
    EXPECT_EQ(out[6], 0xEE);
    EXPECT_EQ(wave.CopyBytes(out.data(), 2), 2);
    EXPECT_EQ(wave.CopyBytes(out.data(), -1), 0);
    wave.SetBytes(sixBytes.data(), -4);
    EXPECT_EQ(wave.GetBufferSize(), 0) << "a negative count counts as 0";
}

}  // namespace
}  // namespace tavrel
