// Runs a program from an argument vector (never through a shell) and collects what it prints.
#pragma once

#include <spawn.h>

#include <string>
#include <vector>

namespace tavrel {

struct ChildResult {
    bool started = false;    // false: the program could not be run (not installed, ...)
    bool exitKnown = false;  // false when the status could not be collected
    int exitCode = -1;       // the exit code when the program exited normally, else -1
    std::string output;      // its standard output, at most kMaxChildOutput bytes
    std::string errors;      // its standard error (why it failed), at most kMaxChildOutput bytes
};

inline constexpr std::size_t kMaxChildOutput = 64 * 1024;

// Looks `argv[0]` up in PATH and waits for it to end, collecting its standard output and its
// standard error apart. The child gets /dev/null as standard input, none of the caller's other
// descriptors, default signal handling and an empty signal mask.
ChildResult RunChild(const std::vector<std::string>& argv);

// Sets `attributes` so that the child starts with default signal handling and an empty signal
// mask, as a program normally does, whatever the caller blocks or ignores; false on a failure.
bool SetDefaultSignals(posix_spawnattr_t& attributes);

}  // namespace tavrel
