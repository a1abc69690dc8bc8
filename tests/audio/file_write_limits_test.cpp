// Files that really fail: a file size limit, a read error, devices that are no files. The engine
// reports each instead of returning a cut file or an empty buffer as a success.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "file_bytes.h"
#include "file_size_limit.h"
#include "scripted_device.h"
#include "temp_dir.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

class FileWriteLimits : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::vector<std::uint8_t> bytes(64000, 0x5A);
        wave.SetBytes(bytes.data(), static_cast<int>(bytes.size()));
    }
    testing::ScopedScriptedDevices devices;
    testing::TempDir dir;
    WaveAudio wave{1, 32000, 16};
};

// Runs `save` in a child process whose files may not grow past `limit` bytes (the signal for
// that ignored, so that writes come back short); returns the error text it left.
template <typename Save>
std::string UnderFileSizeLimit(rlim_t limit, Save save) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const testing::ScopedFileSizeLimit small(limit);
        std::string text = "no limit";
        if (small.Active()) {
            text = save() ? "succeeded" : save.Error();
        }
        const ssize_t ignored = write(pipeEnds[1], text.data(), text.size());
        static_cast<void>(ignored);
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return text;
}

template <typename Call>
struct Save {
    WaveAudio& wave;
    Call call;
    bool operator()() { return call(); }
    std::string Error() const { return wave.GetErrorText(); }
};
template <typename Call>
Save(WaveAudio&, Call) -> Save<Call>;

TEST_F(FileWriteLimits, DevicesAreNoFilesToWrite) {
    // Not even a full one: nothing is written to a device.
    for (const char* device : {"/dev/full", "/dev/null"}) {
        wave.ClearError();
        EXPECT_FALSE(wave.SaveRaw(device)) << device;
        EXPECT_EQ(wave.GetErrorText(), "File open error.") << device;
        wave.ClearError();
        EXPECT_FALSE(wave.SaveWave(device, false)) << device;
        EXPECT_EQ(wave.GetErrorText(), "File open error.") << device;
    }
}

TEST_F(FileWriteLimits, WritesCutByAFileSizeLimitFail) {
    const std::string raw = dir.File("cut.raw");
    EXPECT_EQ(UnderFileSizeLimit(1000, Save{wave, [&] { return wave.SaveRaw(raw); }}),
              "File data write error.");
    EXPECT_LE(testing::ReadFileBytes(raw).size(), 1000u);

    const std::string wav = dir.File("cut.wav");
    EXPECT_EQ(UnderFileSizeLimit(1000, Save{wave, [&] { return wave.SaveWave(wav, false); }}),
              "File data write error.");
    EXPECT_EQ(UnderFileSizeLimit(1000, Save{wave, [&] { return wave.SaveWave(wav, true); }}),
              "File data write error.");

    // One byte, held in the stream's buffer until the close, that may not be written.
    const std::vector<std::uint8_t> one{1};
    WaveAudio small{1, 32000, 16};
    small.SetBytes(one.data(), 1);
    EXPECT_EQ(UnderFileSizeLimit(0, Save{small, [&] { return small.SaveRaw(raw); }}),
              "File data write error.");

    // Within the limit both succeed.
    EXPECT_EQ(UnderFileSizeLimit(70000, Save{wave, [&] { return wave.SaveRaw(raw); }}),
              "succeeded");
    EXPECT_EQ(UnderFileSizeLimit(70000, Save{wave, [&] { return wave.SaveWave(wav, false); }}),
              "succeeded");
}

TEST_F(FileWriteLimits, ReadErrorIsNoEndOfFile) {
    // A regular file that fails every read.
    EXPECT_FALSE(wave.LoadRaw("/proc/self/mem"));
    EXPECT_EQ(wave.GetErrorText(), "File data read error.");
    EXPECT_EQ(wave.GetBufferSize(), 64000) << "the sample buffer is unchanged";
    for (const char* device : {"/dev/null", "/dev/zero"}) {
        wave.ClearError();
        EXPECT_FALSE(wave.LoadRaw(device)) << device;
        EXPECT_EQ(wave.GetErrorText(), "File open error.") << device;
        EXPECT_FALSE(wave.LoadWave(device)) << device;
        EXPECT_EQ(wave.GetErrorText(), "File open error.") << device;
    }
    EXPECT_EQ(wave.GetBufferSize(), 64000);
}

TEST_F(FileWriteLimits, RawFileLargerThanTheBufferCanHoldIsRefused) {
    const std::string path = dir.File("huge.raw");
    testing::WriteFileBytes(path, {1});
    std::filesystem::resize_file(path, 0x80000000u);  // sparse: no disk space taken
    EXPECT_FALSE(wave.LoadRaw(path));
    EXPECT_EQ(wave.GetErrorText(), "File data read error.");
    EXPECT_EQ(wave.GetBufferSize(), 64000);
}

}  // namespace
}  // namespace tavrel
