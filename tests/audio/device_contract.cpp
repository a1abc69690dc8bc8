// The device contract's cases. A case is a run of steps on one fresh device, each with the
// result expected of it; where a real device legitimately answers otherwise, the case names the
// device, the step and the results accepted, and why.
#include "device_contract.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tavrel::testing {
namespace {

// Most steps are calls of the device seam; the last three are carried out by Subject itself, which
// waits or looks at the position. A step marked input or output may stand only in a case of that
// kind, because Subject calls it on that device without a check.
enum class Op {
    Open,
    Prepare,    // a buffer of `seconds`
    AddBuffer,  // input
    Start,      // input
    Write,      // output
    Pause,      // output
    Restart,    // output
    Reset,
    Unprepare,
    Close,
    AtZero,    // the position is 0
    Hold,      // a fifth of a second passes
    Finished,  // the position reaches the buffer's length
};

// Either means that the result is not checked at all; the step still runs, so the steps after it
// meet the same device state.
enum class Expect { Ok, Refused, Either };

// The defaults let {Op::Open} stand for a step that must succeed. Only Prepare reads `seconds`.
struct Step {
    Op op;
    Expect expect = Expect::Ok;
    double seconds = 0;
};

// Replaces the expectation of one step for one kind of device. The index counts from 0, so a step
// added or removed before it in the case means changing the index too.
struct Difference {
    DeviceKind kind;
    std::size_t step;  // index into the case's steps
    Expect expect;
    const char* why;
};

// `input` chooses which of the two devices Subject creates. With no differences listed, all kinds
// of device must give the same results.
struct Case {
    const char* name;
    bool input;
    std::vector<Step> steps;
    std::vector<Difference> differences = {};
};

Step Refused(Op op) {
    return {op, Expect::Refused};
}

// Used for the Close that ends both cases of steps before an open, at index 5 for the input and 6
// for the output.
const char* const kBeforeOpenWinmm =
    "winmm checks the handle first: without an open device Close too is an invalid handle "
    "(Unprepare of a header never prepared returns before it looks at the handle)";
// Used for an Unprepare that directly follows Finished on an output: the position has reached the
// end, but the header may not be back yet, so both answers pass.
const char* const kDoneLaterWinmm =
    "winmm marks the header done when the driver hands it back, a moment after the position "
    "reached the end: until then the header is still playing (the engine tries the stop again at "
    "its next poll)";

// Together the cases fix the life of a buffer: Prepare, one AddBuffer or Write, then Unprepare
// once it is finished or Reset has taken it back. Buffers of 1.0 s are meant to be still busy when
// the next step comes, while those of 0.1 s are played or filled to their end. In the paused case
// the Hold lasts twice as long as the buffer, so a device that ignored Pause would fail AtZero.
// After Reset an input's position is 0, hence a captured length has to be read before it.
const Case kCases[] = {
    {"InputStillFillingIsNotHandedBack",
     true,
     {{Op::Open},
      {Op::Prepare, Expect::Ok, 1.0},
      {Op::AddBuffer},
      {Op::Start},
      Refused(Op::Unprepare),
      {Op::Reset},
      {Op::Unprepare},
      {Op::Close}}},
    {"InputFullIsHandedBackWithoutAReset",
     true,
     {{Op::Open},
      {Op::Prepare, Expect::Ok, 0.1},
      {Op::AddBuffer},
      {Op::Start},
      {Op::Finished},
      {Op::Unprepare},
      {Op::Close}}},
    {"InputBufferQueuedOnlyOnceAndOnlyPrepared",
     true,
     {{Op::Open},
      Refused(Op::AddBuffer),
      {Op::Prepare, Expect::Ok, 1.0},
      {Op::AddBuffer},
      Refused(Op::AddBuffer),
      {Op::Reset},
      {Op::Unprepare},
      {Op::Close}},
     {{DeviceKind::Winmm, 4, Expect::Either,
       "Wine's waveInAddBuffer takes a header already queued again"}}},
    {"InputUnprepareWithNothingPreparedSucceeds", true, {{Op::Open}, {Op::Unprepare}, {Op::Close}}},
    {"InputPositionIsZeroAfterReset",
     true,
     {{Op::Open},
      {Op::Prepare, Expect::Ok, 1.0},
      {Op::AddBuffer},
      {Op::Start},
      {Op::Hold},
      {Op::Reset},
      {Op::AtZero},
      {Op::Unprepare},
      {Op::Close}}},
    {"InputStepsBeforeOpenAreRefused",
     true,
     {Refused(Op::Prepare),
      Refused(Op::AddBuffer),
      Refused(Op::Start),
      Refused(Op::Reset),
      {Op::Unprepare},
      {Op::Close}},
     {{DeviceKind::Winmm, 5, Expect::Refused, kBeforeOpenWinmm}}},

    {"OutputStillPlayingIsNotHandedBack",
     false,
     {{Op::Open},
      {Op::Prepare, Expect::Ok, 1.0},
      {Op::Write},
      Refused(Op::Unprepare),
      {Op::Reset},
      {Op::Unprepare},
      {Op::Close}}},
    {"OutputPlayedToItsEndIsHandedBack",
     false,
     {{Op::Open},
      {Op::Prepare, Expect::Ok, 0.1},
      {Op::Write},
      {Op::Finished},
      {Op::Unprepare},
      {Op::Close}},
     {{DeviceKind::Winmm, 4, Expect::Either, kDoneLaterWinmm}}},
    {"OutputEmptyBufferIsPlayedAtOnce",
     false,
     {{Op::Open},
      {Op::Prepare, Expect::Ok, 0},
      {Op::Write},
      {Op::Finished},
      {Op::Unprepare},
      {Op::Close}},
     {{DeviceKind::Winmm, 2, Expect::Either,
       "Wine leaves a header of no bytes (and no data pointer) unprepared, so its write is "
       "refused"}}},
    {"OutputBufferWrittenOnlyOnceAndOnlyPrepared",
     false,
     {{Op::Open},
      Refused(Op::Write),
      {Op::Prepare, Expect::Ok, 1.0},
      {Op::Write},
      Refused(Op::Write),
      {Op::Reset},
      {Op::Unprepare},
      {Op::Close}}},
    {"OutputPausedBeforeTheWriteWaitsForRestart",
     false,
     {{Op::Open},
      {Op::Prepare, Expect::Ok, 0.1},
      {Op::Pause},
      {Op::Write},
      {Op::Hold},
      {Op::AtZero},
      {Op::Restart},
      {Op::Finished},
      {Op::Unprepare},
      {Op::Close}},
     {{DeviceKind::Winmm, 8, Expect::Either, kDoneLaterWinmm}}},
    {"OutputStepsBeforeOpenAreRefused",
     false,
     {Refused(Op::Prepare),
      Refused(Op::Write),
      Refused(Op::Pause),
      Refused(Op::Restart),
      Refused(Op::Reset),
      {Op::Unprepare},
      {Op::Close}},
     {{DeviceKind::Winmm, 6, Expect::Refused, kBeforeOpenWinmm}}},
};

// Serves the failure messages only. With no default label, a compiler that checks switches over
// enums can point out an enumerator added without a name here.
const char* OpName(Op op) {
    switch (op) {
        case Op::Open:
            return "Open";
        case Op::Prepare:
            return "Prepare";
        case Op::AddBuffer:
            return "AddBuffer";
        case Op::Start:
            return "Start";
        case Op::Write:
            return "Write";
        case Op::Pause:
            return "Pause";
        case Op::Restart:
            return "Restart";
        case Op::Reset:
            return "Reset";
        case Op::Unprepare:
            return "Unprepare";
        case Op::Close:
            return "Close";
        case Op::AtZero:
            return "AtZero";
        case Op::Hold:
            return "Hold";
        case Op::Finished:
            return "Finished";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

// The derived fields follow from the others: 1 channel of 2 bytes makes a block of 2, and 32000
// blocks make 64000 bytes a second. Prepare in Subject uses that same 64000 to turn seconds into
// bytes, so the two must change together.
WaveFormat Mono16() {
    WaveFormat format;
    format.wFormatTag = kFormatPcm;
    format.nChannels = 1;
    format.nSamplesPerSec = 32000;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 64000;
    return format;
}

// One device, input or output, behind the same steps.
class Subject {
  public:
    // Exactly one of the two pointers is set, and the methods below tell input from output by
    // whether m_input is null.
    Subject(bool input, DeviceFactory& factory) {
        if (input) {
            m_input = factory.CreateInput();
        } else {
            m_output = factory.CreateOutput();
        }
    }

    // Returns the device's own result for a device call. For AtZero and Finished it returns
    // kDeviceOk only if the observation holds, so that the test can judge all steps by the same
    // comparison.
    DeviceResult Run(const Step& step, const ContractDevices& devices) {
        switch (step.op) {
            case Op::Open:
                return m_input ? m_input->Open(Mono16()) : m_output->Open(Mono16());
            case Op::Prepare:
                // The device gets a pointer into m_buffer, so the vector must not be resized while
                // a buffer is prepared; the cases prepare once each. 0.1 s gives 6400 bytes. 0 s
                // gives an empty vector, whose data() may be null.
                m_buffer.assign(static_cast<std::size_t>(step.seconds * 64000), 0);
                return m_input ? m_input->Prepare(m_buffer.data(), Length())
                               : m_output->Prepare(m_buffer.data(), Length());
            case Op::AddBuffer:
                return m_input->AddBuffer();
            case Op::Start:
                return m_input->Start();
            case Op::Write:
                return m_output->Write();
            case Op::Pause:
                return m_output->Pause();
            case Op::Restart:
                return m_output->Restart();
            case Op::Reset:
                return m_input ? m_input->Reset() : m_output->Reset();
            case Op::Unprepare:
                return m_input ? m_input->Unprepare() : m_output->Unprepare();
            case Op::Close:
                return m_input ? m_input->Close() : m_output->Close();
            case Op::AtZero: {
                std::uint32_t bytes = 1;
                const DeviceResult result = Position(bytes);
                // A failed read passes on the device's code, and a position other than 0 becomes
                // kNotAsExpected, so an expected Ok fails in both cases.
                return result != kDeviceOk ? result : bytes == 0 ? kDeviceOk : kNotAsExpected;
            }
            case Op::Hold:
                // At 64000 bytes a second this is time for 12800 bytes: past the end of a 0.1 s
                // buffer, but well within one of 1.0 s.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return kDeviceOk;
            case Op::Finished:
                return UntilFinished(devices);
        }
        return kNotAsExpected;
    }

  private:
    // The step ran but what it observed is not what the case says.
    static constexpr DeviceResult kNotAsExpected = 0xFFFFFFFF;

    std::uint32_t Length() const { return static_cast<std::uint32_t>(m_buffer.size()); }

    // `bytes` is written even when the read fails, so callers look at the result first.
    DeviceResult Position(std::uint32_t& bytes) {
        DevicePosition position;
        const DeviceResult result =
            m_input ? m_input->GetPosition(position) : m_output->GetPosition(position);
        bytes = position.bytes;
        return result;
    }

    // Polls for up to ten seconds: a loaded machine may be slow to play a tenth of a second.
    DeviceResult UntilFinished(const ContractDevices& devices) {
        // A device without a clock is brought to the end before the first poll; without this call
        // the loop would wait out its ten seconds.
        if (devices.finishBuffers) {
            devices.finishBuffers();
        }
        // The steady clock does not jump when the system time is set, so the wait keeps its
        // length.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            std::uint32_t bytes = 0;
            if (const DeviceResult result = Position(bytes); result != kDeviceOk) {
                return result;
            }
            // At or past the end both count as finished. An empty buffer has length 0 and is
            // finished at the first successful read.
            if (bytes >= Length()) {
                return kDeviceOk;
            }
            // Checked after the position, so a buffer that ends during the last sleep still counts
            // as finished.
            if (std::chrono::steady_clock::now() > deadline) {
                return kNotAsExpected;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::unique_ptr<InputDevice> m_input;
    std::unique_ptr<OutputDevice> m_output;
    std::vector<std::uint8_t> m_buffer;
};

// The case's name, not its bytes, in the test's listing.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Each entry of kCases becomes a test of its own through the instantiation at the end.
class DeviceContract : public ::testing::TestWithParam<Case> {};

// Runs the steps in order on a new device. The checks are EXPECT, not ASSERT, so after a wrong
// result the remaining steps, with the closing Reset, Unprepare and Close, still run.
TEST_P(DeviceContract, Steps) {
    const Case& c = GetParam();
    const ContractDevices devices = MakeContractDevices();
    // Declared after `devices`, so the subject and its device are destroyed while the factory is
    // still held.
    Subject subject(c.input, *devices.factory);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        Expect expect = step.expect;
        std::string where = "step " + std::to_string(i) + " (" + OpName(step.op) + ")";
        for (const Difference& difference : c.differences) {
            // Both the kind and the index must match. The reason is added to the message, so that
            // a failure shows which expectation was in force.
            if (difference.kind == devices.kind && difference.step == i) {
                expect = difference.expect;
                where += std::string(", where this device differs: ") + difference.why;
            }
        }
        const DeviceResult result = subject.Run(step, devices);
        // Either falls through both branches, and the result is ignored.
        if (expect == Expect::Ok) {
            EXPECT_EQ(result, kDeviceOk) << where;
        } else if (expect == Expect::Refused) {
            EXPECT_NE(result, kDeviceOk) << where << " must be refused";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceContract, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must be unique, which binds the `name` of each new case.
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tavrel::testing
