// Memory for what StopRecord and the PlayRecord after it must fill, made ready while the capture
// runs: the clip's samples and a byte array for the engine (its sample buffer). A thread of its
// own writes one value into each page, so that the page faults of new arrays (about 1,400 for 30
// seconds, each far dearer than copying its bytes) fall in the recording's idle time rather than
// in the commands.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

#include "wave_audio.h"

namespace tavrel {

class SampleReserve final {
  public:
    SampleReserve() = default;
    ~SampleReserve() { Drop(); }
    SampleReserve(const SampleReserve&) = delete;
    SampleReserve& operator=(const SampleReserve&) = delete;

    // Starts making room for `count` samples and `bytes` bytes, dropping any earlier room.
    // Without the memory or the thread there is less or nothing ready, never an error.
    void Prepare(std::size_t count, std::size_t bytes);
    // An array for `count` samples, contents unspecified: the reserve when they fill at least
    // half of it, else a new array. Null only when the memory cannot be had.
    std::unique_ptr<std::int32_t[]> Take(std::size_t count);
    // The byte array and its size (null and 0 when there is none), stopping the preparation.
    std::pair<ByteArray, std::size_t> TakeBytes();
    // Stops the thread and frees the room.
    void Drop();

  private:
    void Join();

    std::unique_ptr<std::int32_t[]> m_samples;
    std::size_t m_count = 0;
    ByteArray m_bytes;
    std::size_t m_byteCount = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_toucher;
};

}  // namespace tavrel
