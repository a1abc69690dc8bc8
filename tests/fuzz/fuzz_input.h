// Takes the values a structured fuzz target needs from its input, front to back; past the end
// every value is zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tavrel::testing {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    template <typename T>
    T Take() {
        T value{};
        const std::size_t count = sizeof(T) < Left() ? sizeof(T) : Left();
        if (count > 0) {
            std::memcpy(&value, m_data + m_used, count);
        }
        m_used += count;
        return value;
    }
    // One of `count` choices.
    std::size_t Choose(std::size_t count) { return Take<std::uint8_t>() % count; }
    // Up to `most` UTF-16 units.
    std::u16string Text(std::size_t most) {
        std::u16string text(Choose(most + 1), u'\0');
        for (char16_t& unit : text) {
            unit = Take<char16_t>();
        }
        return text;
    }
    std::size_t Left() const { return m_size - m_used; }

  private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_used = 0;
};

}  // namespace tavrel::testing
