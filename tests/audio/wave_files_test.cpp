/*
 * Checks how WaveAudio loads and saves WAVE and raw files by comparing whole files with byte
 * images built here. The loading tests put an image together from Chunk values, write it into a
 * temporary folder and let the engine read it; the saving tests read the saved file back and
 * compare bytes at fixed offsets. The fixture supplies the folder, the scripted devices and a mono
 * 16-bit engine. The failure tests look at the returned bool, the exact error text and the sample
 * buffer, which a refused load must leave as it was.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "failing_chunk_files.h"
#include "file_bytes.h"
#include "mulaw.h"
#include "pipe_path.h"
#include "scripted_device.h"
#include "temp_dir.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::Le32At;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Appends exactly four bytes and no terminator, so the string must have at least four characters.
void Put(Bytes& out, const char* fourcc) {
    // Byte by byte: GCC 12 at -O2 misreads a range insert here as an overflow.
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(fourcc[i]));
    }
}
// Little-endian, low byte first: 0x1234 becomes 34 12. Bits above the lowest sixteen are dropped
// by the casts.
void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low half goes first, so 0x11223344 becomes 44 33 22 11.
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// A WAVE image: RIFF header, the given chunks, RIFF size fixed.
struct Chunk {
    const char* id;
    Bytes body;
    // 0xFFFFFFFF means "not set", so that one size cannot be declared; the near-maximum cases use
    // 0xFFFFFFF0 instead.
    std::uint32_t declared = 0xFFFFFFFFu;  // the body's size unless set
};

Bytes Riff(const std::vector<Chunk>& chunks) {
    Bytes out;
    Put(out, "RIFF");
    // A placeholder: the total is known once the chunks are in, and is patched at offset 4 below.
    Put32(out, 0);
    Put(out, "WAVE");
    for (const Chunk& c : chunks) {
        Put(out, c.id);
        // The header may claim a size that differs from the body actually written, which is how a
        // test makes a chunk larger than its file.
        Put32(out,
              c.declared != 0xFFFFFFFFu ? c.declared : static_cast<std::uint32_t>(c.body.size()));
        out.insert(out.end(), c.body.begin(), c.body.end());
        // RIFF chunks start at even offsets. The pad byte is not part of the chunk's own size: a
        // body of 3 bytes declares 3 and takes up 4.
        if (c.body.size() % 2 != 0) {
            out.push_back(0);
        }
    }
    // The RIFF size leaves out the first 8 bytes, the id and the size field itself, but counts pad
    // bytes.
    testing::PutLe32At(out, 4, static_cast<std::uint32_t>(out.size() - 8));
    return out;
}

// Builds a format record for any tag, not just PCM: 18 bytes ending in a zero extra-byte count, or
// 16 without it. Byte rate and block align are derived in whole numbers, so mono 16-bit at 32000
// gives 64000 and 2, while mono 4-bit at 8000 gives 4000 and a block align of 0.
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

// Members are built in order and destroyed in reverse, so the scripted devices exist before the
// engine and outlive it. Keep them declared ahead of wave.
class WaveFiles : public ::testing::Test {
  protected:
    testing::ScopedScriptedDevices devices;
    testing::TempDir dir;
    WaveAudio wave{1, 32000, 16};
    // Three little-endian 16-bit samples: 1, 32767 and -32768, the last two being the extremes of
    // the range.
    const Bytes sixBytes{0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80};
};

TEST_F(WaveFiles, PcmLayout) {
    wave.SetBytes(sixBytes.data(), 6);
    const std::string path = dir.File("pcm.wav");
    ASSERT_TRUE(wave.SaveWave(path, false));
    Bytes expected;
    Put(expected, "RIFF");
    // 4 for "WAVE", 8 + 18 for the format chunk and 8 + 6 for the data chunk make 44; with the
    // first 8 bytes the file has 52.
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
    // 12 bytes of RIFF header, 26 of format chunk, 8 of data header, 3 mu-law bytes and 1 pad
    // byte. The RIFF size of 42 counts the pad; the data size of 3 does not.
    ASSERT_EQ(file.size(), 50u);
    EXPECT_EQ(Le32At(file, 4), 42u);
    // The format body starts after the 12-byte RIFF header and its own 8-byte chunk header, and is
    // 18 bytes long.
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
    // The refusal must come before the file is created, so that no empty file is left behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WaveFiles, RoundTrips) {
    wave.SetBytes(sixBytes.data(), 6);
    const std::string pcm = dir.File("pcm.wav");
    const std::string ulaw = dir.File("ulaw.wav");
    ASSERT_TRUE(wave.SaveWave(pcm, false));
    ASSERT_TRUE(wave.SaveWave(ulaw, true));

    // Starts with a different format and an empty buffer, so what matches after the load came from
    // the file.
    WaveAudio other(2, 8000, 8);
    ASSERT_TRUE(other.LoadWave(pcm));
    EXPECT_EQ(std::memcmp(&other.GetFormat(), &wave.GetFormat(), sizeof(WaveFormat)), 0);
    ASSERT_EQ(other.GetBufferSize(), 6);
    EXPECT_EQ(Bytes(other.GetBuffer(), other.GetBuffer() + 6), sixBytes);

    // Loading mu-law expands it: the engine then holds 16-bit PCM, and the format record is
    // rewritten to say so.
    ASSERT_TRUE(other.LoadWave(ulaw));
    EXPECT_EQ(other.GetFormat().wFormatTag, 1);
    EXPECT_EQ(other.GetBitsPerSample(), 16);
    EXPECT_EQ(other.GetFormat().nBlockAlign, 2);
    EXPECT_EQ(other.GetFormat().nAvgBytesPerSec, 64000u);
    ASSERT_EQ(other.GetBufferSize(), 6) << "twice the 3 data bytes";
    std::int32_t samples[3];
    ASSERT_EQ(other.GetSamples(samples, 3), 3);
    EXPECT_EQ(samples[0], MuLawToLinear(LinearToMuLaw(1)));
    // Mu-law is lossy: both extremes are clipped to its largest magnitude, which decodes to 32124.
    EXPECT_EQ(samples[1], 32124);
    EXPECT_EQ(samples[2], -32124);
}

// The format's fields as the 18 bytes of a format chunk.
Bytes RecordBytes(const WaveFormat& format) {
    const FormatBytes image = FormatToBytes(format);
    return Bytes(image.begin(), image.end());
}

TEST_F(WaveFiles, LoadTakesTheFormatTheFileGivesWithoutExtraBytes) {
    const Bytes data{1, 0, 2, 0};
    // The 16 basic bytes, an extra-byte count of 22 and filler up to 40 bytes. The filler must not
    // reach the loaded record.
    Bytes extensible = PcmFormat(0xFFFE, 1, 32000, 16, false);
    Put16(extensible, 22);
    extensible.resize(40, 0xAB);
    // 16 basic bytes, a count of 2 and the 2 bytes it announces: 20 in all.
    Bytes adpcm = PcmFormat(0x11, 1, 8000, 4, false);
    Put16(adpcm, 2);
    Put16(adpcm, 505);
    Bytes oldStyle = PcmFormat(1, 2, 11025, 8, false);  // 14 bytes: no sample width
    oldStyle.resize(14);
    struct Case {
        const char* name;
        Bytes fmt;
        Bytes expected;  // the record after the load
    };
    // In this order: each load follows the one before in the same engine.
    const Case cases[] = {
        {"extensible, 40 bytes", extensible, PcmFormat(0xFFFE, 1, 32000, 16)},
        {"16-byte PCM", PcmFormat(1, 2, 8000, 16, false), PcmFormat(1, 2, 8000, 16)},
        {"ADPCM, 20 bytes", adpcm, PcmFormat(0x11, 1, 8000, 4)},
        // The sample width it does not give stays the former one, the ADPCM load's.
        {"14-byte PCM", oldStyle,
         [&] {
             // The former width is 4, from the ADPCM case just before, so reordering the cases
             // changes this expected record.
             Bytes e = oldStyle;
             Put16(e, 4);
             Put16(e, 0);
             return e;
         }()},
        {"18 bytes announcing 6 more",
         [] {
             // The count announces 6 bytes, but the chunk ends there. The load still succeeds and
             // the record's count becomes 0.
             Bytes f = PcmFormat(1, 1, 22050, 16, false);
             Put16(f, 6);
             return f;
         }(),
         PcmFormat(1, 1, 22050, 16)},
    };
    const std::string path = dir.File("format.wav");
    const std::string saved = dir.File("saved.wav");
    for (const Case& c : cases) {
        // The odd-sized chunk in between makes the loader skip an unknown chunk together with its
        // pad byte before it can find the data.
        WriteFileBytes(path, Riff({{"fmt ", c.fmt}, {"LIST", {1, 2, 3}}, {"data", data}}));
        ASSERT_TRUE(wave.LoadWave(path)) << c.name;
        EXPECT_EQ(RecordBytes(wave.GetFormat()), c.expected) << c.name;
        EXPECT_EQ(wave.GetFormat().cbSize, 0) << c.name;
        EXPECT_EQ(Bytes(wave.GetBuffer(), wave.GetBuffer() + 4), data) << c.name;

        // What is saved is the record, and its 18 bytes announce no more.
        ASSERT_TRUE(wave.SaveWave(saved, false)) << c.name;
        const Bytes file = ReadFileBytes(saved);
        // Offset 16 holds the format chunk's size, after the 12-byte RIFF header and the 4-byte
        // chunk id.
        ASSERT_EQ(Le32At(file, 16), 18u) << c.name;
        EXPECT_EQ(Bytes(file.begin() + 20, file.begin() + 38), RecordBytes(wave.GetFormat()))
            << c.name;
    }
}

TEST_F(WaveFiles, MalformedFilesFailWithTheirCodes) {
    const Bytes fmt = PcmFormat(1, 1, 32000, 16);
    const Bytes data{9, 9};
    struct Case {
        const char* name;
        Bytes image;
        const char* error;
    };
    // Offset 8 is the first letter of "WAVE"; the RIFF id and the sizes stay correct.
    Bytes notRiff = Riff({{"fmt ", fmt}, {"data", data}});
    notRiff[8] = 'X';
    // A missing, misplaced or oversized format chunk, or no data chunk, gives the chunk text; a
    // data chunk that is empty or cannot be read in full gives the data text. The declared sizes
    // also cover integer limits: 0x80000000 is one above the largest signed 32-bit value, and
    // 0xFFFFFFF0 would be -16 as one.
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
    // The error is not cleared between cases, so a new failure has to replace the text of the one
    // before.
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
    // Runs from 0 to one byte short of the whole file, so the last cut lacks just the final data
    // byte.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        WriteFileBytes(path,
                       Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        // A fresh engine for each length: a size of 0 afterwards shows that no partly read samples
        // were kept.
        WaveAudio reader(1, 32000, 16);
        EXPECT_FALSE(reader.LoadWave(path)) << length;
        const std::string error = reader.GetErrorText();
        // Which text appears depends on whether the cut falls in the chunk structure or in the
        // samples; both are accepted.
        EXPECT_TRUE(error == "File chunk read error." || error == "File data read error.")
            << length << ": " << error;
        EXPECT_EQ(reader.GetBufferSize(), 0) << length;
    }
}

// A mu-law file that could not be held once expanded is refused before anything changes.
TEST_F(WaveFiles, MuLawTooLargeToExpandChangesNothing) {
    // 1073741826 bytes would expand to 2147483652, just above the largest signed 32-bit value,
    // 2147483647.
    const std::uint32_t dataSize = (1u << 30) + 2;
    Bytes header = Riff({{"fmt ", PcmFormat(7, 1, 8000, 8)}});
    // The data begins after the header so far, 38 bytes, plus the 8-byte data chunk header
    // appended next: offset 46.
    const std::size_t dataOffset = header.size() + 8;
    Put(header, "data");
    Put32(header, dataSize);
    // Riff() counted the bytes before the data chunk was added, so the RIFF size has to be set
    // again.
    testing::PutLe32At(header, 4, static_cast<std::uint32_t>(dataOffset - 8 + dataSize));
    const std::string path = dir.File("huge-ulaw.wav");
    WriteFileBytes(path, header);
    std::filesystem::resize_file(path, dataOffset + dataSize);  // sparse: no disk space taken

    wave.SetBytes(sixBytes.data(), 6);
    const Bytes before = RecordBytes(wave.GetFormat());
    EXPECT_FALSE(wave.LoadWave(path));
    EXPECT_EQ(wave.GetErrorText(), "File data read error.");
    // The format is compared too, because a load that took over the file's format before checking
    // the size would fail here.
    EXPECT_EQ(RecordBytes(wave.GetFormat()), before);
    ASSERT_EQ(wave.GetBufferSize(), 6);
    EXPECT_EQ(Bytes(wave.GetBuffer(), wave.GetBuffer() + 6), sixBytes);
}

TEST_F(WaveFiles, FoldersAreNoFiles) {
    wave.SetBytes(sixBytes.data(), 6);
    const std::string folder = dir.path().string();
    EXPECT_FALSE(wave.LoadWave(folder));
    EXPECT_EQ(wave.GetErrorText(), "File open error.");
    // Clearing first proves that the next text comes from the next call, since the expected text
    // is the same.
    wave.ClearError();
    EXPECT_FALSE(wave.LoadRaw(folder));
    EXPECT_EQ(wave.GetErrorText(), "File open error.");
    ASSERT_EQ(wave.GetBufferSize(), 6);
    EXPECT_EQ(Bytes(wave.GetBuffer(), wave.GetBuffer() + 6), sixBytes);
    wave.ClearError();
    EXPECT_FALSE(wave.SaveWave(folder, false));
    EXPECT_EQ(wave.GetErrorText(), "File open error.");
    wave.ClearError();
    EXPECT_FALSE(wave.SaveRaw(folder));
    EXPECT_EQ(wave.GetErrorText(), "File open error.");
}

// The operation's result, or the process ends: an operation that waits on a pipe never returns.
bool ReturnsInTime(const std::function<bool()>& operation, const char* what) {
    std::packaged_task<bool()> task(operation);
    // The future must be taken before the task is moved into the thread.
    auto result = task.get_future();
    // Detached, because joining a thread stuck on a pipe would hang the test as well.
    std::thread(std::move(task)).detach();
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        std::fprintf(stderr, "%s waited on a pipe for 10 s\n", what);
        // Returning would destroy objects that the stuck thread still refers to. _Exit ends the
        // process, that thread included, without running destructors.
        std::_Exit(1);
    }
    return result.get();
}

TEST_F(WaveFiles, PipesAreNoFilesAndNeverWait) {
    // With no one at the other end, opening a pipe can wait; with the other end open it can
    // succeed and the transfer can wait instead. The engine has to refuse both.
    for (const bool otherEnd : {false, true}) {
        SCOPED_TRACE(otherEnd ? "the pipe's other end open" : "no one at the other end");
        testing::PipePath pipe(dir.path().string(), otherEnd);
        ASSERT_TRUE(pipe.Made());
        const std::string path = pipe.Path();
        wave.SetBytes(sixBytes.data(), 6);
        const std::pair<const char*, std::function<bool()>> operations[] = {
            {"LoadWave", [&] { return wave.LoadWave(path); }},
            {"LoadRaw", [&] { return wave.LoadRaw(path); }},
            {"SaveWave", [&] { return wave.SaveWave(path, false); }},
            {"SaveRaw", [&] { return wave.SaveRaw(path); }},
        };
        for (const auto& [name, operation] : operations) {
            wave.ClearError();
            EXPECT_FALSE(ReturnsInTime(operation, name)) << name;
            EXPECT_EQ(wave.GetErrorText(), "File open error.") << name;
        }
        EXPECT_EQ(pipe.Waiting(), 0u) << "nothing is written into a pipe";
        ASSERT_EQ(wave.GetBufferSize(), 6);
        EXPECT_EQ(Bytes(wave.GetBuffer(), wave.GetBuffer() + 6), sixBytes);
    }
}

TEST_F(WaveFiles, MuLawOfLessThanOneSampleWritesNoData) {
    // One byte is half a 16-bit sample, so it encodes to nothing, just as an empty buffer does.
    // The 46 bytes are the three headers and the format record, with no pad.
    for (int size : {0, 1}) {
        wave.SetBytes(sixBytes.data(), size);
        const std::string path = dir.File("tiny.wav");
        ASSERT_TRUE(wave.SaveWave(path, true)) << size;
        const Bytes file = ReadFileBytes(path);
        ASSERT_EQ(file.size(), 46u) << size;
        EXPECT_EQ(Le32At(file, 4), 38u) << size;
        EXPECT_EQ(Le32At(file, 42), 0u) << size;
    }
}

// Every step of writing a WAVE file that can fail, failed once each; the file is always
// closed, and the sample buffer never changes.
TEST_F(WaveFiles, SaveWaveWriteFailuresAndTheirCodes) {
    testing::ScopedFailingChunkFiles files;
    struct Case {
        const char* step;
        // Counts the calls of that step from 1, so CreateChunk 3 is the data chunk and Write 2 the
        // samples.
        int failAt;
        bool muLaw;
        const char* error;
    };
    const Case cases[] = {
        {"CreateChunk", 1, false, "File chunk write error."},  // RIFF
        {"CreateChunk", 2, false, "File chunk write error."},  // fmt
        {"Write", 1, false, "File chunk write error."},        // the format record
        {"Ascend", 1, false, "File chunk write error."},       // out of fmt
        {"CreateChunk", 3, false, "File chunk write error."},  // data
        {"Write", 2, false, "File data write error."},
        {"Write", 2, true, "File data write error."},
        {"Ascend", 2, false, "File chunk write error."},  // out of data
        {"Ascend", 3, false, "File chunk write error."},  // out of RIFF
        {"Close", 1, false, "File close error."},
    };
    wave.SetBytes(sixBytes.data(), 6);
    for (const Case& c : cases) {
        const std::string name =
            std::string(c.step) + " #" + std::to_string(c.failAt) + (c.muLaw ? " (mu-law)" : "");
        // Replaces the whole script, so the recorded calls and the count of open files also start
        // afresh for this case.
        files.script() = {c.step, c.failAt, {}, 0};
        wave.ClearError();
        EXPECT_FALSE(wave.SaveWave(dir.File("failing.wav"), c.muLaw)) << name;
        EXPECT_EQ(wave.GetErrorText(), c.error) << name;
        EXPECT_EQ(files.script().openFiles, 0) << name << ": the file is closed";
        // Holds for the failing Close as well: it is the last call and is not followed by another.
        EXPECT_EQ(files.script().calls.back(), "Close") << name;
        EXPECT_EQ(wave.GetBufferSize(), 6) << name;
    }
    files.script() = {};
    EXPECT_TRUE(wave.SaveWave(dir.File("failing.wav"), false)) << "nothing fails";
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
    // In text mode, Windows would alter the 0D 0A pair and may take 1A as the end of the file.
    // Seven bytes also show that raw files need not hold whole 16-bit samples.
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
    // An empty raw file loads successfully, unlike a WAVE file with an empty data chunk.
    ASSERT_TRUE(other.LoadRaw(empty));
    EXPECT_EQ(other.GetBufferSize(), 0);
    // Saving an empty buffer must cut the earlier 7-byte file down to nothing, not leave its old
    // contents.
    ASSERT_TRUE(other.SaveRaw(path));
    EXPECT_TRUE(ReadFileBytes(path).empty());
}

TEST_F(WaveFiles, CopyAndSetBytes) {
    wave.SetBytes(sixBytes.data(), 6);
    Bytes out(10, 0xEE);
    EXPECT_EQ(wave.CopyBytes(out.data(), 10), 6);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), sixBytes);
    // The filler shows that nothing is written past the six bytes available, although ten were
    // asked for.
    EXPECT_EQ(out[6], 0xEE);
    EXPECT_EQ(wave.CopyBytes(out.data(), 2), 2);
    EXPECT_EQ(wave.CopyBytes(out.data(), -1), 0);
    wave.SetBytes(sixBytes.data(), -4);
    EXPECT_EQ(wave.GetBufferSize(), 0) << "a negative count counts as 0";
}

TEST_F(WaveFiles, SetBytesFromItsOwnBufferKeepsTheBytes) {
    wave.SetBytes(sixBytes.data(), 6);
    // The source lies inside the buffer being replaced. Clearing or reallocating that buffer
    // before the bytes are copied would lose them.
    wave.SetBytes(wave.GetBuffer() + 2, 4);
    Bytes out(4);
    ASSERT_EQ(wave.CopyBytes(out.data(), 4), 4);
    EXPECT_EQ(out, Bytes(sixBytes.begin() + 2, sixBytes.end()));
    // Now source and destination start at the same byte, so the contents must come through
    // unchanged.
    wave.SetBytes(wave.GetBuffer(), 4);
    ASSERT_EQ(wave.CopyBytes(out.data(), 4), 4);
    EXPECT_EQ(out, Bytes(sixBytes.begin() + 2, sixBytes.end()));
}

}  // namespace
}  // namespace tavrel
