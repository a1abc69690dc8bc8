// WAVE files exchanged with sox: files it writes load with the format and samples it decodes,
// and files the engine writes are read back by it the same way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "file_bytes.h"
#include "scripted_device.h"
#include "temp_dir.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

using testing::Bytes;

// ASSERT_EQ may stand only in a function returning void, and its failure leaves RunShell alone:
// the calling test goes on to its own next check.
void RunShell(const std::string& command) {
    ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
}

// Reads the command's output in pieces of at most 255 characters, so a longer line is joined from
// several. If popen fails the result is empty, which then fails the caller's comparison.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        pclose(pipe);
    }
    // sox ends its answer with a line break; without this "32000\n" would not equal "32000".
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

// Keeps the shell from splitting or expanding the path. The path must not contain a single quote
// itself.
std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

// sox's own decoding of a file to raw samples of the given encoding.
Bytes SoxDecode(const std::string& file, const std::string& encoding, int bits,
                const std::string& raw) {
    // -L asks for little-endian samples, the byte order of WAVE data, so the raw file can be
    // compared with the engine's buffer byte for byte.
    RunShell("sox " + Quote(file) + " -t raw -e " + encoding + " -b " + std::to_string(bits) +
             " -L " + Quote(raw));
    return testing::ReadFileBytes(raw);
}

class SoxInterop : public ::testing::Test {
  protected:
    // Fixture members are built before the test body runs and destroyed after its locals, so the
    // scripted devices are in place for the whole life of each WaveAudio a test creates.
    testing::ScopedScriptedDevices devices;
    testing::TempDir dir;
};

TEST_F(SoxInterop, FilesSoxWritesLoadWithItsSamples) {
    struct Case {
        const char* name;
        const char* soxOptions;
        // What the engine must report after the load, not what the file holds: the mu-law file has
        // 8-bit samples but is expected as tag 1 with 16 bits.
        std::uint16_t tag, channels, bits;
        const char* decodeAs;  // encoding of the engine's buffer, for sox's raw decoding
        int decodeBits;
    };
    // 0.05 seconds at 32000 Hz are 1600 samples, or 3200 bytes of pcm16. The mu-law file has 400
    // one-byte samples at 8000 Hz, which become 800 bytes in the engine.
    const Case cases[] = {
        {"pcm16", "-r 32000 -c 1 -b 16 -e signed-integer", 1, 1, 16, "signed-integer", 16},
        {"pcm8", "-r 8000 -c 1 -b 8 -e unsigned-integer", 1, 1, 8, "unsigned-integer", 8},
        {"mulaw", "-r 8000 -c 1 -b 8 -e mu-law", 1, 1, 16, "signed-integer", 16},
        {"extensible", "-r 32000 -c 3 -b 16 -e signed-integer", 0xFFFE, 3, 16, "signed-integer",
         16},
    };
    for (const Case& c : cases) {
        const std::string file = dir.File(std::string(c.name) + ".wav");
        RunShell(std::string("sox -n ") + c.soxOptions + " " + Quote(file) +
                 " synth 0.05 sine 440 gain -3");
        WaveAudio wave(1, 32000, 16);
        ASSERT_TRUE(wave.LoadWave(file)) << c.name << ": " << wave.GetErrorText();
        EXPECT_EQ(wave.GetFormat().wFormatTag, c.tag) << c.name;
        EXPECT_EQ(wave.GetChannels(), c.channels) << c.name;
        EXPECT_EQ(wave.GetBitsPerSample(), c.bits) << c.name;
        const Bytes expected = SoxDecode(file, c.decodeAs, c.decodeBits, dir.File("out.raw"));
        // If sox decoded nothing, an empty engine buffer would match it and the comparison would
        // prove nothing.
        ASSERT_FALSE(expected.empty()) << c.name;
        EXPECT_EQ(Bytes(wave.GetBuffer(), wave.GetBuffer() + wave.GetBufferSize()), expected)
            << c.name;
    }
}

// After loading each kind of file sox writes, SaveWave's 18-byte format chunk is the record
// as loaded and announces no extra bytes; sox reads back each PCM and mu-law file so written.
// Loaded one after the other into one engine, so that nothing of an earlier file stays.
TEST_F(SoxInterop, SavedFormatChunkIsTheLoadedRecord) {
    struct Case {
        const char* name;
        const char* soxOptions;
        bool soxReadsItBack;  // a tag that needs its extra bytes is written as held
    };
    // Formats with extra bytes stand before plain ones: a cbSize kept from the extensible file
    // would show up in the pcm16 case after it.
    const Case cases[] = {
        {"extensible", "-r 32000 -c 3 -b 16 -e signed-integer", false},
        {"pcm16", "-r 32000 -c 1 -b 16 -e signed-integer", true},
        {"ms-adpcm", "-r 8000 -c 1 -e ms-adpcm", false},
        {"pcm8", "-r 8000 -c 2 -b 8 -e unsigned-integer", true},
        {"ima-adpcm", "-r 8000 -c 1 -e ima-adpcm", false},
        {"mulaw", "-r 8000 -c 1 -b 8 -e mu-law", true},
        {"extensible 24-bit", "-r 8000 -c 1 -b 24 -e signed-integer", false},
        {"pcm16 stereo", "-r 22050 -c 2 -b 16 -e signed-integer", true},
    };
    WaveAudio wave(1, 32000, 16);
    for (const Case& c : cases) {
        const std::string file = dir.File("in.wav");
        RunShell(std::string("sox -n ") + c.soxOptions + " " + Quote(file) +
                 " synth 0.05 sine 440 gain -3");
        ASSERT_TRUE(wave.LoadWave(file)) << c.name << ": " << wave.GetErrorText();
        EXPECT_EQ(wave.GetFormat().cbSize, 0) << c.name;

        const std::string saved = dir.File("saved.wav");
        ASSERT_TRUE(wave.SaveWave(saved, false)) << c.name;
        const Bytes image = testing::ReadFileBytes(saved);
        // 46 bytes are the 12-byte RIFF header, 8 + 18 for the format chunk and 8 for the data
        // chunk's header. The reads at offsets 16 and 20 to 37 need them.
        ASSERT_GE(image.size(), 46u) << c.name;
        EXPECT_EQ(testing::Le32At(image, 16), 18u) << c.name;
        const FormatBytes record = FormatToBytes(wave.GetFormat());
        EXPECT_EQ(Bytes(image.begin() + 20, image.begin() + 38),
                  Bytes(record.begin(), record.end()))
            << c.name;
        if (!c.soxReadsItBack) {
            continue;
        }
        // WAVE stores 8-bit samples unsigned and 16-bit ones signed, so sox must decode to the
        // matching encoding.
        const bool eightBit = wave.GetBitsPerSample() == 8;
        EXPECT_EQ(SoxDecode(saved, eightBit ? "unsigned-integer" : "signed-integer",
                            wave.GetBitsPerSample(), dir.File("saved.raw")),
                  Bytes(wave.GetBuffer(), wave.GetBuffer() + wave.GetBufferSize()))
            << c.name;
        // Mu-law is made from 16-bit samples only, so the pcm8 case stops here. The mu-law input
        // takes part, as it was expanded to 16 bits on loading.
        if (!eightBit) {
            ASSERT_TRUE(wave.SaveWave(saved, true)) << c.name;
            EXPECT_EQ(Capture("sox --i -e " + Quote(saved)), "u-law") << c.name;
            EXPECT_EQ(Capture("sox --i -c " + Quote(saved)), std::to_string(wave.GetChannels()))
                << c.name;
        }
    }
}

TEST_F(SoxInterop, ChunkBeforeDataIsSkipped) {
    const std::string plain = dir.File("plain.wav");
    RunShell("sox -n -r 32000 -c 1 -b 16 " + Quote(plain) + " synth 0.02 sine 1000");
    // Insert an odd-sized chunk (with its pad byte) right before "data".
    Bytes file = testing::ReadFileBytes(plain);
    // The first chunk starts after "RIFF", the size and "WAVE". A 16-byte format chunk there would
    // move the offset to 12 + 8 + 16 = 36.
    std::size_t data = 12;
    // Going on only while 8 bytes remain keeps the reads of the id and the size inside the file.
    while (data + 8 <= file.size() &&
           std::string(file.begin() + static_cast<long>(data),
                       file.begin() + static_cast<long>(data) + 4) != "data") {
        const std::uint32_t size = testing::Le32At(file, data + 4);
        // A chunk's size leaves out its pad byte, so an odd size needs one more: size 3 advances
        // by 8 + 3 + 1 = 12.
        data += 8 + size + (size & 1);
    }
    ASSERT_LT(data, file.size());
    // Declares 3 bytes but takes up 12 in the file. A reader that forgets the pad byte would look
    // for the next chunk one byte early and miss "data".
    const Bytes extra{'n', 'o', 't', 'e', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    file.insert(file.begin() + static_cast<long>(data), extra.begin(), extra.end());
    // The RIFF size counts what follows its own 8-byte header, so it has to grow with the inserted
    // chunk.
    testing::PutLe32At(file, 4, static_cast<std::uint32_t>(file.size() - 8));
    const std::string withChunk = dir.File("chunk.wav");
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before LoadWave opens it.
    std::ofstream(withChunk, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));

    WaveAudio wave(1, 32000, 16);
    ASSERT_TRUE(wave.LoadWave(withChunk)) << wave.GetErrorText();
    EXPECT_EQ(Bytes(wave.GetBuffer(), wave.GetBuffer() + wave.GetBufferSize()),
              SoxDecode(withChunk, "signed-integer", 16, dir.File("out.raw")));
}

TEST_F(SoxInterop, SoxReadsWhatTheEngineWrites) {
    WaveAudio wave(1, 32000, 16);
    std::vector<std::int32_t> tone(3201);  // odd sample count: odd mu-law data, pad byte
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // A sawtooth between -20000 and 19980, which fits 16 bits: i = 0 gives -20000, i = 1 gives
        // -19260, and i = 55 wraps to (35 - 1000) * 20 = -19300.
        tone[i] = static_cast<std::int32_t>((static_cast<int>(i * 37) % 2000 - 1000) * 20);
    }
    wave.SetSamples(tone.data(), static_cast<int>(tone.size()));
    const Bytes ours(wave.GetBuffer(), wave.GetBuffer() + wave.GetBufferSize());

    const std::string pcm = dir.File("ours.wav");
    ASSERT_TRUE(wave.SaveWave(pcm, false));
    EXPECT_EQ(Capture("sox --i -r " + Quote(pcm)), "32000");
    EXPECT_EQ(Capture("sox --i -c " + Quote(pcm)), "1");
    EXPECT_EQ(Capture("sox --i -b " + Quote(pcm)), "16");
    // 6402 data bytes at 2 bytes a sample.
    EXPECT_EQ(Capture("sox --i -s " + Quote(pcm)), "3201");
    EXPECT_EQ(SoxDecode(pcm, "signed-integer", 16, dir.File("pcm.raw")), ours);

    const std::string ulaw = dir.File("ours-ulaw.wav");
    ASSERT_TRUE(wave.SaveWave(ulaw, true));
    EXPECT_EQ(Capture("sox --i -e " + Quote(ulaw)), "u-law");
    // The data size must say 3201, without the pad byte, or sox would count one sample too many.
    EXPECT_EQ(Capture("sox --i -s " + Quote(ulaw)), "3201");
    WaveAudio back(1, 32000, 16);
    ASSERT_TRUE(back.LoadWave(ulaw));
    // Mu-law loses precision, so sox's decoding is compared with what the engine loads back, not
    // with the samples first set.
    EXPECT_EQ(SoxDecode(ulaw, "signed-integer", 16, dir.File("ulaw.raw")),
              Bytes(back.GetBuffer(), back.GetBuffer() + back.GetBufferSize()));
}

}  // namespace
}  // namespace tavrel
