// The engine's own error codes (error source 0).
#pragma once

#include <cstdint>

namespace tavrel {

enum EngineError : std::uint32_t {
    kErrNone = 0,
    kErrFormatMismatch = 1,
    kErrDeviceInUse = 2,
    kErrTimeFormat = 3,
    kErrFileOpen = 4,
    kErrFileClose = 5,
    kErrChunkRead = 6,
    kErrDataRead = 7,
    kErrChunkWrite = 8,
    kErrDataWrite = 9,
    // Outside the table: reads "Unspecified error." (bad duration, no memory).
    kErrUnspecified = 10,
};

enum ErrorSource : int { kSourceEngine = 0, kSourceInput = 1, kSourceOutput = 2 };

const char* EngineErrorText(std::uint32_t code);

}  // namespace tavrel
