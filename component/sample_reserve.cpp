#include "sample_reserve.h"

#include <cstdlib>
#include <new>
#include <system_error>

namespace tavrel {
namespace {

// One byte per 4 KiB page, the smallest page any of the platforms uses.
constexpr std::size_t kPage = 4096;

void TouchPages(std::uint8_t* bytes, std::size_t size, const std::atomic<bool>& stop) {
    for (std::size_t i = 0; i < size && !stop.load(std::memory_order_relaxed); i += kPage) {
        // Volatile: the write must happen although nothing reads the value.
        *static_cast<volatile std::uint8_t*>(bytes + i) = 0;
    }
}

}  // namespace

void SampleReserve::Prepare(std::size_t count, std::size_t bytes) {
    Drop();
    if (count > 0) {
        m_samples.reset(new (std::nothrow) std::int32_t[count]);
        m_count = m_samples ? count : 0;
    }
    if (bytes > 0) {
        m_bytes.reset(static_cast<std::uint8_t*>(std::malloc(bytes)));
        m_byteCount = m_bytes ? bytes : 0;
    }
    if (m_count == 0 && m_byteCount == 0) {
        return;
    }
    m_stop.store(false, std::memory_order_relaxed);
    try {
        m_toucher = std::thread([this, samples = reinterpret_cast<std::uint8_t*>(m_samples.get()),
                                 sampleBytes = m_count * sizeof(std::int32_t),
                                 bytes = m_bytes.get(), byteCount = m_byteCount] {
            TouchPages(samples, sampleBytes, m_stop);
            TouchPages(bytes, byteCount, m_stop);
        });
    } catch (const std::system_error&) {
        // No thread: the room is there, its pages come when written.
    }
}

std::unique_ptr<std::int32_t[]> SampleReserve::Take(std::size_t count) {
    Join();
    if (m_samples && count <= m_count && count >= m_count / 2 && count > 0) {
        m_count = 0;
        return std::move(m_samples);
    }
    m_samples.reset();
    m_count = 0;
    return std::unique_ptr<std::int32_t[]>(new (std::nothrow) std::int32_t[count == 0 ? 1 : count]);
}

std::pair<ByteArray, std::size_t> SampleReserve::TakeBytes() {
    Join();
    const std::size_t size = m_byteCount;
    m_byteCount = 0;
    return {std::move(m_bytes), size};
}

void SampleReserve::Drop() {
    Join();
    m_samples.reset();
    m_count = 0;
    m_bytes.reset();
    m_byteCount = 0;
}

void SampleReserve::Join() {
    if (m_toucher.joinable()) {
        m_stop.store(true, std::memory_order_relaxed);
        m_toucher.join();
    }
}

}  // namespace tavrel
