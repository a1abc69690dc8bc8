// The floor of the commands that start, pause and resume sound: a bare libpulse client that is
// connected already and has its streams prepared (connected, corked), timed on the same server
// in the same run. Each figure is the median of several round trips.
#pragma once

namespace tavrel::bench {

struct BareClientFloors {
    bool measured = false;
    double uncorkRecordMs = 0;  // StartRecord's floor: a corked record stream started
    double uncorkPlayMs = 0;    // PlayRecord's and ResumePlay's: a corked playback stream started
    double corkPlayMs = 0;      // PausePlay's: a playing stream corked
    // What a command that makes its stream waits for at least: a stream made with the
    // component's settings, running, until it is ready.
    double createRecordMs = 0;
    double createPlayMs = 0;
};

// On the default server of this process's environment; `measured` is false without one.
BareClientFloors MeasureBareClient();

}  // namespace tavrel::bench
