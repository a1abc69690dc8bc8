// The component's whole state table as the client sees it: every command in every state.
#include <algorithm>
#include <functional>

#include "record_fixture.h"

namespace tavrel::testing {
namespace {

enum class State { Idle, Recording, Captured, Playing, Paused, PlayingWaiting, PausedWaiting };

const char* Name(State s) {
    switch (s) {
        case State::Idle:
            return "Idle";
        case State::Recording:
            return "Recording";
        case State::Captured:
            return "Captured";
        case State::Playing:
            return "Playing";
        case State::Paused:
            return "Paused";
        case State::PlayingWaiting:
            return "Playing with a waiting key";
        case State::PausedWaiting:
            return "Paused with a waiting key";
    }
    return "?";
}

enum class Command { StartB, StartEmpty, Stop, PlayA, PlayUnknown, Pause, Resume, StopPlay };

const char* Name(Command c) {
    switch (c) {
        case Command::StartB:
            return "StartRecord(B)";
        case Command::StartEmpty:
            return "StartRecord(\"\")";
        case Command::Stop:
            return "StopRecord";
        case Command::PlayA:
            return "PlayRecord(A)";
        case Command::PlayUnknown:
            return "PlayRecord(unknown)";
        case Command::Pause:
            return "PausePlay";
        case Command::Resume:
            return "ResumePlay";
        case Command::StopPlay:
            return "StopPlay";
    }
    return "?";
}

// A component with clip A stored, brought into one of the states.
class Scenario : public RecordHarness {
  public:
    Scenario() { RecordClip(u"A", {100, -100, 200}); }

    void Enter(State s) {
        switch (s) {
            case State::Idle:
                break;
            case State::Recording:
                Start(u"R");
                break;
            case State::Captured:  // a capture that filled its buffer, ended by a guard's query
                Start(u"R");
                FillCapture();
                Play(u"unknown");
                break;
            case State::Playing:
                Play(u"A");
                break;
            case State::Paused:
                Play(u"A");
                record.PausePlay();
                break;
            case State::PlayingWaiting:
            case State::PausedWaiting:
                Enter(State::Captured);
                Play(u"A");
                if (s == State::PausedWaiting) {
                    record.PausePlay();
                }
                break;
        }
        ASSERT_STREQ(Name(Observe()), Name(s)) << "setting up";
    }

    void Run(Command c) {
        HRESULT hr = S_OK;
        switch (c) {
            case Command::StartB:
                hr = record.StartRecord(Bstr(u"B"));
                break;
            case Command::StartEmpty:
                hr = record.StartRecord(Bstr(u""));
                break;
            case Command::Stop:
                hr = record.StopRecord();
                break;
            case Command::PlayA:
                hr = record.PlayRecord(Bstr(u"A"));
                break;
            case Command::PlayUnknown:
                hr = record.PlayRecord(Bstr(u"Z"));
                break;
            case Command::Pause:
                hr = record.PausePlay();
                break;
            case Command::Resume:
                hr = record.ResumePlay();
                break;
            case Command::StopPlay:
                hr = record.StopPlay();
                break;
        }
        EXPECT_EQ(hr, S_OK);
    }

    // Positions never reach an end here, so the engine's queries change nothing.
    State Observe() {
        WaveAudio& engine = record.Engine();
        const bool waiting = !record.CurrentKey().empty();
        if (engine.IsRecording()) {
            return State::Recording;
        }
        if (engine.IsPaused()) {
            return waiting ? State::PausedWaiting : State::Paused;
        }
        if (engine.IsPlaying()) {
            return waiting ? State::PlayingWaiting : State::Playing;
        }
        return waiting ? State::Captured : State::Idle;
    }
};

struct Row {
    Command command;
    State from;
    State to;
    bool acts;  // false: ignored, no device step and no change
};

TEST(RecordStateTable, EveryCommandInEveryState) {
    using C = Command;
    using S = State;
    const Row rows[] = {
        {C::StartB, S::Idle, S::Recording, true},
        {C::StartB, S::Recording, S::Recording, false},
        {C::StartB, S::Captured, S::Recording, true},
        {C::StartB, S::Playing, S::Playing, false},
        {C::StartB, S::Paused, S::Paused, false},
        {C::StartB, S::PlayingWaiting, S::PlayingWaiting, false},
        {C::StartB, S::PausedWaiting, S::PausedWaiting, false},
        {C::StartEmpty, S::Idle, S::Idle, false},
        {C::StartEmpty, S::Recording, S::Recording, false},
        {C::StartEmpty, S::Captured, S::Idle, false},
        {C::StartEmpty, S::Playing, S::Playing, false},
        {C::StartEmpty, S::Paused, S::Paused, false},
        {C::StartEmpty, S::PlayingWaiting, S::PlayingWaiting, false},
        {C::StartEmpty, S::PausedWaiting, S::PausedWaiting, false},
        {C::Stop, S::Idle, S::Idle, false},
        {C::Stop, S::Recording, S::Idle, true},
        {C::Stop, S::Captured, S::Idle, false},
        {C::Stop, S::Playing, S::Playing, false},
        {C::Stop, S::Paused, S::Paused, false},
        {C::Stop, S::PlayingWaiting, S::Playing, false},
        {C::Stop, S::PausedWaiting, S::Paused, false},
        {C::PlayA, S::Idle, S::Playing, true},
        {C::PlayA, S::Recording, S::Recording, false},
        {C::PlayA, S::Captured, S::PlayingWaiting, true},
        {C::PlayA, S::Playing, S::Playing, false},
        {C::PlayA, S::Paused, S::Paused, false},
        {C::PlayA, S::PlayingWaiting, S::PlayingWaiting, false},
        {C::PlayA, S::PausedWaiting, S::PausedWaiting, false},
        {C::PlayUnknown, S::Idle, S::Idle, false},
        {C::PlayUnknown, S::Recording, S::Recording, false},
        {C::PlayUnknown, S::Captured, S::Captured, false},
        {C::PlayUnknown, S::Playing, S::Playing, false},
        {C::PlayUnknown, S::Paused, S::Paused, false},
        {C::PlayUnknown, S::PlayingWaiting, S::PlayingWaiting, false},
        {C::PlayUnknown, S::PausedWaiting, S::PausedWaiting, false},
        {C::Pause, S::Idle, S::Idle, false},
        {C::Pause, S::Recording, S::Recording, false},
        {C::Pause, S::Captured, S::Captured, false},
        {C::Pause, S::Playing, S::Paused, true},
        {C::Pause, S::Paused, S::Paused, false},
        {C::Pause, S::PlayingWaiting, S::PausedWaiting, true},
        {C::Pause, S::PausedWaiting, S::PausedWaiting, false},
        {C::Resume, S::Idle, S::Idle, false},
        {C::Resume, S::Recording, S::Recording, false},
        {C::Resume, S::Captured, S::Captured, false},
        {C::Resume, S::Playing, S::Playing, false},
        {C::Resume, S::Paused, S::Playing, true},
        {C::Resume, S::PlayingWaiting, S::PlayingWaiting, false},
        {C::Resume, S::PausedWaiting, S::PlayingWaiting, true},
        {C::StopPlay, S::Idle, S::Idle, false},
        {C::StopPlay, S::Recording, S::Recording, false},
        {C::StopPlay, S::Captured, S::Captured, false},
        {C::StopPlay, S::Playing, S::Idle, true},
        {C::StopPlay, S::Paused, S::Idle, true},
        {C::StopPlay, S::PlayingWaiting, S::Captured, true},
        {C::StopPlay, S::PausedWaiting, S::Captured, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(Name(row.command)) + " in " + Name(row.from));
        Scenario scenario;
        scenario.Enter(row.from);
        const std::size_t clipsBefore = scenario.record.Clips().size();
        const std::vector<std::string> callsBefore = scenario.ActingCalls();
        scenario.Run(row.command);
        EXPECT_STREQ(Name(scenario.Observe()), Name(row.to));
        if (!row.acts) {
            EXPECT_EQ(scenario.ActingCalls(), callsBefore)
                << "an ignored command touches no device";
        }
        const bool stores = row.command == Command::Stop &&
                            (row.from == State::Recording || row.from == State::Captured ||
                             row.from == State::PlayingWaiting || row.from == State::PausedWaiting);
        EXPECT_EQ(scenario.record.Clips().size(), clipsBefore + (stores ? 1 : 0));
        EXPECT_EQ(scenario.record.LastKey(), stores ? "R" : "A");

        // A key still waiting holds the whole capture, although clip A replaced the engine's
        // buffer for its playback: StopRecord stores the capture, never the played clip.
        const State now = scenario.Observe();
        if (now == State::Captured || now == State::PlayingWaiting || now == State::PausedWaiting) {
            scenario.Run(Command::Stop);
            const std::vector<std::int32_t> stored = scenario.Samples("R");
            EXPECT_EQ(stored.size(), kFullCapture / 2);
            EXPECT_EQ(std::count(stored.begin(), stored.end(), 0x1111),
                      static_cast<std::ptrdiff_t>(stored.size()));
        }
    }
}

}  // namespace
}  // namespace tavrel::testing
