// The arrays of samples and bytes that the engine and the component own: a 30-second buffer is
// megabytes, and new memory costs a page fault per 4 KiB page when first written, more than
// copying it. An array from about 1 MiB on is mapped from the system on its own (zeroed without
// touching it, returned to the system when released), in transparent huge pages where the
// kernel offers them: one fault per 2 MiB. Smaller arrays come from the C heap.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace tavrel {

namespace memory {

// From this size on an array is mapped on its own.
inline constexpr std::size_t kLargeArray = std::size_t{1} << 20;

// `size` bytes (at least one), zeroed when asked (mapped memory always is); null when the
// memory cannot be had. `mapped` receives the size of the mapping (0: from the heap). An array
// not asked zeroed is one its maker writes at once; a zeroed one (a capture buffer) is filled
// later, a page at a time.
void* Allocate(std::size_t size, bool zeroed, std::size_t& mapped) noexcept;

// How large arrays are mapped (see owned_array_mapping_posix.cpp for the choice).
enum class Mapping {
    Chosen,           // what suits this kernel's settings
    HugePages,        // transparent huge pages asked for (MADV_HUGEPAGE)
    Pages,            // ordinary pages, faulted in when first written
    PagesPrefaulted,  // ordinary pages; an array written at once is faulted in when mapped
};
// For the benchmark that compares them; the product never calls it.
void ChooseMapping(Mapping mapping) noexcept;
void Release(void* memory, std::size_t mapped) noexcept;

// Bytes held by all owned arrays of the process now (their sizes as asked): for the tests that
// check what is released when.
std::size_t BytesHeld() noexcept;
void CountHeld(std::ptrdiff_t bytes) noexcept;

}  // namespace memory

// One array of `count` elements of a trivial type, owned alone; moved, never copied. Contents
// are unspecified unless made zeroed.
template <typename T>
class OwnedArray {
  public:
    OwnedArray() = default;
    ~OwnedArray() { reset(); }
    OwnedArray(OwnedArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)),
          m_count(std::exchange(other.m_count, 0)),
          m_mapped(std::exchange(other.m_mapped, 0)) {}
    OwnedArray& operator=(OwnedArray&& other) noexcept {
        if (this != &other) {
            reset();
            m_data = std::exchange(other.m_data, nullptr);
            m_count = std::exchange(other.m_count, 0);
            m_mapped = std::exchange(other.m_mapped, 0);
        }
        return *this;
    }
    OwnedArray(const OwnedArray&) = delete;
    OwnedArray& operator=(const OwnedArray&) = delete;

    // Null (empty, false) when the memory cannot be had; a count of 0 gives a valid array.
    static OwnedArray Make(std::size_t count, bool zeroed = false) noexcept {
        OwnedArray array;
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) {
            return array;
        }
        const std::size_t bytes = count * sizeof(T);
        array.m_data = static_cast<T*>(memory::Allocate(bytes, zeroed, array.m_mapped));
        if (array.m_data != nullptr) {
            array.m_count = count;
            memory::CountHeld(static_cast<std::ptrdiff_t>(bytes));
        }
        return array;
    }

    void reset() noexcept {
        if (m_data != nullptr) {
            memory::CountHeld(-static_cast<std::ptrdiff_t>(m_count * sizeof(T)));
            memory::Release(m_data, m_mapped);
        }
        m_data = nullptr;
        m_count = 0;
        m_mapped = 0;
    }

    T* get() const noexcept { return m_data; }
    std::size_t size() const noexcept { return m_count; }
    explicit operator bool() const noexcept { return m_data != nullptr; }
    T& operator[](std::size_t i) const noexcept { return m_data[i]; }

  private:
    T* m_data = nullptr;
    std::size_t m_count = 0;
    std::size_t m_mapped = 0;
};

}  // namespace tavrel
