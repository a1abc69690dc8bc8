// The libpulse devices when the server is missing or dies, and what they leave behind. The
// tests that kill a server start one of their own (tools/sound-server) and point this
// process at it; the fixture's server stays untouched.
#include <gtest/gtest.h>
#include <pulse/def.h>
#include <pulse/error.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "device.h"
#include "device_streams.h"
#include "pulse_test_support.h"

namespace tavrel {
namespace {

using namespace pulse_test;
using testing::StartCapture;
using testing::StartPlayback;
using testing::Stop;

class PulseFailure : public ::testing::Test {
  protected:
    std::shared_ptr<DeviceFactory> m_factory = MakePlatformDeviceFactory();
};

// Runs a device step and checks that it came back in time.
template <typename Step>
DeviceResult Timed(Step step, double limitSeconds = 2.0) {
    const auto start = Clock::now();
    const DeviceResult result = step();
    EXPECT_LE(Seconds(Clock::now() - start).count(), limitSeconds);
    return result;
}

TEST_F(PulseFailure, NoServerReachableFailsOpenWithTheLibrarysText) {
    const std::string socket = std::string(TAVREL_PULSE_TEST_DIR) + "/no-such-server.sock";
    ::unlink(socket.c_str());
    ScopedEnv server("PULSE_SERVER", "unix:" + socket);
    const std::size_t threads = ThreadCount();
    const std::size_t fds = FdCount();

    auto input = m_factory->CreateInput();
    const DeviceResult inResult = Timed([&] { return input->Open(Mono16()); });
    ASSERT_NE(inResult, kDeviceOk);
    EXPECT_EQ(m_factory->InputErrorText(inResult), pa_strerror(PA_ERR_CONNECTIONREFUSED));
    EXPECT_EQ(m_factory->InputErrorText(inResult), "Connection refused");

    auto output = m_factory->CreateOutput();
    const DeviceResult outResult = Timed([&] { return output->Open(Mono16()); });
    ASSERT_NE(outResult, kDeviceOk);
    EXPECT_EQ(m_factory->OutputErrorText(outResult), "Connection refused");

    // Nothing is open: the other steps refuse, Close has nothing to do, nothing is left.
    std::uint8_t byte = 0;
    EXPECT_NE(input->Prepare(&byte, 1), kDeviceOk);
    EXPECT_NE(output->Write(), kDeviceOk);
    EXPECT_EQ(input->Close(), kDeviceOk);
    EXPECT_EQ(output->Close(), kDeviceOk);
    EXPECT_TRUE(ThreadsSettleAt(threads)) << ThreadCount();
    EXPECT_EQ(FdCount(), fds);
}

TEST_F(PulseFailure, ErrorTextsAreTheLibrarys) {
    EXPECT_EQ(m_factory->InputErrorText(PA_ERR_TIMEOUT), "Timeout");
    EXPECT_EQ(m_factory->OutputErrorText(PA_ERR_CONNECTIONTERMINATED), "Connection terminated");
    EXPECT_EQ(m_factory->OutputErrorText(PA_ERR_NOENTITY), "No such entity");
    EXPECT_EQ(m_factory->InputErrorText(1000), "Unknown error code 1000");
}

TEST_F(PulseFailure, ServerKilledMidCaptureKeepsTheBytesAndStopsCleanly) {
    PrivateServer server(/*toneInput=*/true);
    ASSERT_TRUE(server.Running()) << server.Log();
    const std::size_t threads = ThreadCount();
    const std::uint32_t length = BytesFor(10.0);
    std::vector<std::uint8_t> buffer(length, 0);

    auto input = m_factory->CreateInput();
    ASSERT_TRUE(StartCapture(*input, Mono16(), buffer.data(), length));
    ASSERT_TRUE(PollUntil([&] { return InputPosition(*input) >= BytesFor(0.3); }, Seconds(10)));

    const std::uint32_t before = InputPosition(*input);
    server.Kill();
    // The position freezes where the server left it, and keeps being answered.
    std::uint32_t frozen = InputPosition(*input);
    auto stableSince = Clock::now();
    const bool stable = PollUntil(
        [&] {
            const std::uint32_t position = InputPosition(*input);
            if (position != frozen) {
                frozen = position;
                stableSince = Clock::now();
            }
            return Clock::now() - stableSince >= std::chrono::milliseconds(500);
        },
        Seconds(5));
    ASSERT_TRUE(stable);
    EXPECT_GE(frozen, before);
    EXPECT_LT(frozen, before + BytesFor(0.5));
    DevicePosition position;
    EXPECT_EQ(input->GetPosition(position), kDeviceOk);
    EXPECT_EQ(position.bytes, frozen);
    // What was captured before is intact.
    EXPECT_NEAR(Analyse(buffer.data(), 0, frozen).hz, kServerToneHz, kServerToneHz * 0.05);

    // Stop, hand back, close: all succeed at once.
    EXPECT_EQ(Timed([&] { return input->Reset(); }), kDeviceOk);
    EXPECT_EQ(Timed([&] { return input->Unprepare(); }), kDeviceOk);
    EXPECT_EQ(Timed([&] { return input->Close(); }), kDeviceOk);
    EXPECT_TRUE(ThreadsSettleAt(threads)) << ThreadCount();

    // A new start on the dead server fails with the library's text.
    const DeviceResult refused = Timed([&] { return input->Open(Mono16()); });
    EXPECT_NE(refused, kDeviceOk);
    EXPECT_EQ(m_factory->InputErrorText(refused), "Connection refused");

    // Once a server is back, the same device records again.
    ASSERT_TRUE(server.Restart()) << server.Log();
    std::fill(buffer.begin(), buffer.end(), 0);
    ASSERT_TRUE(StartCapture(*input, Mono16(), buffer.data(), BytesFor(0.2)));
    EXPECT_TRUE(PollUntil([&] { return InputPosition(*input) >= BytesFor(0.2); }, Seconds(10)));
    EXPECT_TRUE(Stop(*input));
}

TEST_F(PulseFailure, ServerKilledMidPlaybackCountsAsPlayedToTheEnd) {
    PrivateServer server(/*toneInput=*/false);
    ASSERT_TRUE(server.Running()) << server.Log();
    const std::size_t threads = ThreadCount();
    const std::vector<std::uint8_t> tone = Tone(1000.0, 8000.0, 10.0);
    const auto length = static_cast<std::uint32_t>(tone.size());

    auto output = m_factory->CreateOutput();
    ASSERT_TRUE(StartPlayback(*output, Mono16(), tone.data(), length));
    ASSERT_TRUE(PollUntil([&] { return OutputPosition(*output) >= BytesFor(0.3); }, Seconds(10)));

    server.Kill();
    EXPECT_TRUE(PollUntil([&] { return OutputPosition(*output) == length; }, Seconds(5)));
    EXPECT_EQ(Timed([&] { return output->Pause(); }), kDeviceOk);
    EXPECT_EQ(Timed([&] { return output->Restart(); }), kDeviceOk);
    EXPECT_EQ(OutputPosition(*output), length);
    EXPECT_EQ(Timed([&] { return output->Reset(); }), kDeviceOk);
    EXPECT_EQ(Timed([&] { return output->Unprepare(); }), kDeviceOk);
    EXPECT_EQ(Timed([&] { return output->Close(); }), kDeviceOk);
    EXPECT_TRUE(ThreadsSettleAt(threads)) << ThreadCount();

    ASSERT_TRUE(server.Restart()) << server.Log();
    ASSERT_TRUE(StartPlayback(*output, Mono16(), tone.data(), BytesFor(0.2)));
    EXPECT_TRUE(PollUntil([&] { return OutputPosition(*output) >= BytesFor(0.2); }, Seconds(10)));
    EXPECT_TRUE(Stop(*output));
}

TEST_F(PulseFailure, ServerKilledWhilePausedCountsAsPlayedToTheEnd) {
    PrivateServer server(/*toneInput=*/false);
    ASSERT_TRUE(server.Running()) << server.Log();
    const std::vector<std::uint8_t> tone = Tone(1000.0, 8000.0, 2.0);
    const auto length = static_cast<std::uint32_t>(tone.size());
    auto output = m_factory->CreateOutput();
    ASSERT_TRUE(StartPlayback(*output, Mono16(), tone.data(), length));
    ASSERT_TRUE(PollUntil([&] { return OutputPosition(*output) >= BytesFor(0.1); }, Seconds(10)));
    ASSERT_EQ(output->Pause(), kDeviceOk);
    server.Kill();
    EXPECT_TRUE(PollUntil([&] { return OutputPosition(*output) == length; }, Seconds(5)));
    EXPECT_EQ(Timed([&] { return output->Restart(); }), kDeviceOk);
    EXPECT_EQ(Timed([&] { return output->Reset(); }), kDeviceOk);
    EXPECT_EQ(Timed([&] { return output->Unprepare(); }), kDeviceOk);
    EXPECT_EQ(Timed([&] { return output->Close(); }), kDeviceOk);
}

TEST_F(PulseFailure, ServerKilledBetweenOpenAndStartFailsTheStart) {
    PrivateServer server(/*toneInput=*/true);
    ASSERT_TRUE(server.Running()) << server.Log();
    std::vector<std::uint8_t> buffer(BytesFor(0.5), 0);
    const std::vector<std::uint8_t> tone = Tone(1000.0, 8000.0, 0.5);
    auto input = m_factory->CreateInput();
    auto output = m_factory->CreateOutput();
    ASSERT_EQ(input->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(output->Open(Mono16()), kDeviceOk);
    server.Kill();
    // The devices notice within a moment; the starting steps then fail with the reason.
    ASSERT_EQ(input->Prepare(buffer.data(), static_cast<std::uint32_t>(buffer.size())), kDeviceOk);
    ASSERT_EQ(output->Prepare(tone.data(), static_cast<std::uint32_t>(tone.size())), kDeviceOk);
    DeviceResult inResult = kDeviceOk;
    DeviceResult outResult = kDeviceOk;
    EXPECT_TRUE(PollUntil(
        [&] {
            // AddBuffer and Write only take effect on a live device; retry until it is dead.
            if (inResult == kDeviceOk) {
                inResult = input->AddBuffer();
                if (inResult == kDeviceOk) {
                    input->Reset();
                }
            }
            if (outResult == kDeviceOk) {
                outResult = output->Write();
                if (outResult == kDeviceOk) {
                    output->Reset();
                }
            }
            return inResult != kDeviceOk && outResult != kDeviceOk;
        },
        Seconds(5)));
    EXPECT_EQ(m_factory->InputErrorText(inResult), "Connection terminated");
    EXPECT_EQ(m_factory->OutputErrorText(outResult), "Connection terminated");
    EXPECT_TRUE(Stop(*input));
    EXPECT_TRUE(Stop(*output));
}

// A device named in the environment that does not exist: on both servers Open answers at once
// and a failure carries the library's text. PulseAudio refuses the stream; PipeWire moves it to
// the default device, where it works and closes like any other.
TEST_F(PulseFailure, MissingDefaultDevicesFailOpenWithTheLibrarysText) {
    const bool movedToDefault = ServerIsPipeWire();
    {
        ScopedEnv source("PULSE_SOURCE", "no-such-source");
        auto input = m_factory->CreateInput();
        const DeviceResult result = Timed([&] { return input->Open(Mono16()); });
        if (movedToDefault && result == kDeviceOk) {
            std::vector<std::uint8_t> buffer(BytesFor(1.0), 0);
            ASSERT_EQ(input->Prepare(buffer.data(), static_cast<std::uint32_t>(buffer.size())),
                      kDeviceOk);
            ASSERT_EQ(input->AddBuffer(), kDeviceOk);
            ASSERT_EQ(input->Start(), kDeviceOk);
            EXPECT_TRUE(
                PollUntil([&] { return InputPosition(*input) >= BytesFor(0.1); }, Seconds(5)));
            EXPECT_EQ(input->Reset(), kDeviceOk);
            EXPECT_EQ(input->Unprepare(), kDeviceOk);
        } else {
            EXPECT_NE(result, kDeviceOk);
            EXPECT_EQ(m_factory->InputErrorText(result), "No such entity");
        }
        EXPECT_EQ(input->Close(), kDeviceOk);
    }
    {
        ScopedEnv sink("PULSE_SINK", "no-such-sink");
        auto output = m_factory->CreateOutput();
        const DeviceResult result = Timed([&] { return output->Open(Mono16()); });
        if (movedToDefault && result == kDeviceOk) {
            const std::vector<std::uint8_t> tone = Tone(1000.0, 8000.0, 0.2);
            const auto length = static_cast<std::uint32_t>(tone.size());
            ASSERT_EQ(output->Prepare(tone.data(), length), kDeviceOk);
            ASSERT_EQ(output->Write(), kDeviceOk);
            EXPECT_TRUE(PollUntil([&] { return OutputPosition(*output) == length; }, Seconds(5)));
            EXPECT_EQ(output->Reset(), kDeviceOk);
            EXPECT_EQ(output->Unprepare(), kDeviceOk);
        } else {
            EXPECT_NE(result, kDeviceOk);
            EXPECT_EQ(m_factory->OutputErrorText(result), "No such entity");
        }
        EXPECT_EQ(output->Close(), kDeviceOk);
    }
}

// Every device goes away while the server stays (as when the only sound card is unplugged).
// On both servers nothing hangs, what was captured stays, the stops succeed at once and both
// devices start again once there are devices again. PulseAudio, with nowhere to move them,
// ends the streams: the input keeps its position, the output counts as played to the end.
// PipeWire keeps the streams and moves them to whatever device is left (or holds them until
// one comes): the input's position never goes back, and the stop ends the playback.
TEST_F(PulseFailure, StreamsEndedByTheServerStopCleanlyAndStartAgain) {
    PrivateServer server(/*toneInput=*/false);
    ASSERT_TRUE(server.Running()) << server.Log();
    const std::vector<std::uint8_t> tone = Tone(1000.0, 8000.0, 5.0);
    const auto length = static_cast<std::uint32_t>(tone.size());
    std::vector<std::uint8_t> buffer(BytesFor(5.0), 0);
    auto input = m_factory->CreateInput();
    auto output = m_factory->CreateOutput();
    ASSERT_EQ(input->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(output->Open(Mono16()), kDeviceOk);
    ASSERT_EQ(input->Prepare(buffer.data(), static_cast<std::uint32_t>(buffer.size())), kDeviceOk);
    ASSERT_EQ(input->AddBuffer(), kDeviceOk);
    ASSERT_EQ(input->Start(), kDeviceOk);
    ASSERT_EQ(output->Prepare(tone.data(), length), kDeviceOk);
    ASSERT_EQ(output->Write(), kDeviceOk);
    ASSERT_TRUE(PollUntil([&] { return OutputPosition(*output) >= BytesFor(0.2); }, Seconds(10)));
    ASSERT_TRUE(PollUntil([&] { return InputPosition(*input) >= BytesFor(0.1); }, Seconds(10)));
    const bool streamsKept = ServerIsPipeWire();
    const std::uint32_t captured = InputPosition(*input);

    ASSERT_EQ(std::system("pactl list short modules | grep module-null-sink | cut -f1 | "
                          "xargs -r -n1 pactl unload-module"),
              0);
    if (streamsKept) {
        Sleep(Seconds(0.6));
        EXPECT_GE(InputPosition(*input), captured);
        EXPECT_LE(OutputPosition(*output), length);
    } else {
        // Long before the five seconds of sound are over.
        EXPECT_TRUE(PollUntil([&] { return OutputPosition(*output) == length; }, Seconds(2)));
        Sleep(Seconds(0.3));
        const std::uint32_t frozen = InputPosition(*input);
        Sleep(Seconds(0.3));
        EXPECT_EQ(InputPosition(*input), frozen);
        EXPECT_GE(frozen, captured);
        EXPECT_LT(frozen, BytesFor(2.0));
    }
    EXPECT_EQ(Timed([&] { return input->Reset(); }), kDeviceOk);
    EXPECT_EQ(Timed([&] { return output->Reset(); }), kDeviceOk);
    EXPECT_EQ(output->Unprepare(), kDeviceOk);

    ASSERT_EQ(std::system("pactl load-module module-null-sink sink_name=testsink rate=32000 "
                          "channels=1 norewinds=1 >/dev/null"),
              0);
    // PipeWire's session manager takes a moment to see the new sink before it can be chosen.
    EXPECT_TRUE(PollUntil(
        [] {
            return std::system(
                       "pactl set-default-sink testsink 2>/dev/null && "
                       "pactl set-default-source testsink.monitor 2>/dev/null") == 0;
        },
        Seconds(5)));
    ASSERT_EQ(input->AddBuffer(), kDeviceOk);
    ASSERT_EQ(input->Start(), kDeviceOk);
    ASSERT_EQ(output->Prepare(tone.data(), BytesFor(0.2)), kDeviceOk);
    ASSERT_EQ(output->Write(), kDeviceOk);
    EXPECT_TRUE(PollUntil([&] { return OutputPosition(*output) >= BytesFor(0.2); }, Seconds(10)));
    EXPECT_TRUE(PollUntil([&] { return InputPosition(*input) >= BytesFor(0.2); }, Seconds(10)));
    EXPECT_TRUE(Stop(*input));
    EXPECT_TRUE(Stop(*output));
}

// A server that keeps its connections but answers nothing (stopped): what waits for it gives
// up with the library's "Timeout"; stopping and closing never wait.
TEST_F(PulseFailure, UnresponsiveServerTimesOutAndNeverHangsTheStop) {
    PrivateServer server(/*toneInput=*/true);
    ASSERT_TRUE(server.Running()) << server.Log();
    std::vector<std::uint8_t> buffer(BytesFor(10.0), 0);
    const std::vector<std::uint8_t> tone = Tone(1000.0, 8000.0, 10.0);
    auto input = m_factory->CreateInput();
    auto output = m_factory->CreateOutput();
    ASSERT_TRUE(
        StartCapture(*input, Mono16(), buffer.data(), static_cast<std::uint32_t>(buffer.size())));
    ASSERT_TRUE(
        StartPlayback(*output, Mono16(), tone.data(), static_cast<std::uint32_t>(tone.size())));
    ASSERT_TRUE(PollUntil([&] { return InputPosition(*input) >= BytesFor(0.2); }, Seconds(10)));

    server.Freeze();
    auto opening = m_factory->CreateInput();
    const DeviceResult timedOut = Timed([&] { return opening->Open(Mono16()); }, 10.0);
    EXPECT_EQ(m_factory->InputErrorText(timedOut), "Timeout");
    const DeviceResult paused = Timed([&] { return output->Pause(); }, 10.0);
    EXPECT_EQ(m_factory->OutputErrorText(paused), "Timeout");
    // Positions still answer at once; the stops and closes do not wait for the server.
    EXPECT_LT(Timed([&] { return InputPosition(*input); }, 0.5), BytesFor(10.0));
    EXPECT_LT(Timed([&] { return OutputPosition(*output); }, 0.5), tone.size());
    EXPECT_EQ(Timed([&] { return input->Reset(); }, 0.5), kDeviceOk);
    EXPECT_EQ(Timed([&] { return input->Unprepare(); }, 0.5), kDeviceOk);
    EXPECT_EQ(Timed([&] { return input->Close(); }, 0.5), kDeviceOk);
    EXPECT_EQ(Timed([&] { return output->Reset(); }, 0.5), kDeviceOk);
    EXPECT_EQ(Timed([&] { return output->Unprepare(); }, 0.5), kDeviceOk);
    EXPECT_EQ(Timed([&] { return output->Close(); }, 0.5), kDeviceOk);
    server.Thaw();
}

// The fixture's server: full capture and playback cycles leave no thread and no descriptor.
TEST_F(PulseFailure, NoThreadsOrDescriptorsLeftAfterClose) {
    const std::size_t threads = ThreadCount();
    const std::size_t fds = FdCount();
    const std::vector<std::uint8_t> tone = Tone(1000.0, 8000.0, 0.1);
    std::vector<std::uint8_t> buffer(BytesFor(0.1), 0);
    for (int cycle = 0; cycle < 3; ++cycle) {
        auto input = m_factory->CreateInput();
        auto output = m_factory->CreateOutput();
        ASSERT_EQ(input->Open(Mono16()), kDeviceOk);
        ASSERT_EQ(output->Open(Mono16()), kDeviceOk);
        EXPECT_GT(ThreadCount(), threads);  // the library's loop threads run while open
        ASSERT_EQ(input->Prepare(buffer.data(), static_cast<std::uint32_t>(buffer.size())),
                  kDeviceOk);
        ASSERT_EQ(input->AddBuffer(), kDeviceOk);
        ASSERT_EQ(input->Start(), kDeviceOk);
        ASSERT_EQ(output->Prepare(tone.data(), static_cast<std::uint32_t>(tone.size())), kDeviceOk);
        ASSERT_EQ(output->Write(), kDeviceOk);
        EXPECT_TRUE(PollUntil([&] { return InputPosition(*input) >= buffer.size(); }, Seconds(10)));
        EXPECT_TRUE(PollUntil([&] { return OutputPosition(*output) >= tone.size(); }, Seconds(10)));
        EXPECT_TRUE(Stop(*input));
        EXPECT_TRUE(Stop(*output));
        EXPECT_TRUE(ThreadsSettleAt(threads)) << "cycle " << cycle << ": " << ThreadCount();
        EXPECT_EQ(FdCount(), fds) << "cycle " << cycle;
    }
    // A device destroyed while it runs stops and releases everything too.
    {
        auto input = m_factory->CreateInput();
        auto output = m_factory->CreateOutput();
        ASSERT_EQ(input->Open(Mono16()), kDeviceOk);
        ASSERT_EQ(output->Open(Mono16()), kDeviceOk);
        ASSERT_EQ(input->Prepare(buffer.data(), static_cast<std::uint32_t>(buffer.size())),
                  kDeviceOk);
        ASSERT_EQ(input->AddBuffer(), kDeviceOk);
        ASSERT_EQ(input->Start(), kDeviceOk);
        ASSERT_EQ(output->Prepare(tone.data(), static_cast<std::uint32_t>(tone.size())), kDeviceOk);
        ASSERT_EQ(output->Write(), kDeviceOk);
    }
    EXPECT_TRUE(ThreadsSettleAt(threads)) << ThreadCount();
    EXPECT_EQ(FdCount(), fds);
}

}  // namespace
}  // namespace tavrel
