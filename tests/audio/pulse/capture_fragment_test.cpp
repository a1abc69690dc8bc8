// A record stream's fragments into the capture buffer: bytes as they come, a hole as silence of
// its length, nothing past the buffer's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "capture_fragment.h"

namespace tavrel::pulse {
namespace {

constexpr std::uint8_t kGuard = 0xEE;

struct Fragment {
    std::vector<std::uint8_t> bytes;  // empty with a count: a hole
    std::size_t count;
};

TEST(CaptureFragment, HolesAreSilenceOfTheirLengthAndNothingGoesPastTheEnd) {
    struct Case {
        const char* name;
        std::uint8_t silence;
        std::uint32_t length;
        std::vector<Fragment> fragments;
        std::vector<std::uint8_t> expected;  // the buffer's bytes afterwards
        std::vector<std::uint32_t> taken;
    };
    const Case cases[] = {
        {"data, a hole, data",
         0,
         8,
         {{{1, 2}, 2}, {{}, 4}, {{3, 4}, 2}},
         {1, 2, 0, 0, 0, 0, 3, 4},
         {2, 4, 2}},
        {"unsigned 8-bit silence", 0x80, 4, {{{}, 3}, {{9}, 1}}, {0x80, 0x80, 0x80, 9}, {3, 1}},
        {"a hole cut at the end", 0, 4, {{{5}, 1}, {{}, 10}, {{6}, 1}}, {5, 0, 0, 0}, {1, 3, 0}},
        {"data cut at the end", 0, 3, {{{}, 1}, {{7, 8, 9}, 3}}, {0, 7, 8}, {1, 2}},
        {"an empty fragment", 0, 2, {{{}, 0}, {{1, 2}, 2}}, {1, 2}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> memory(c.length + 4, kGuard);
        CaptureBuffer buffer{memory.data(), c.length, 0, c.silence};
        std::uint32_t position = 0;
        for (std::size_t i = 0; i < c.fragments.size(); ++i) {
            const Fragment& f = c.fragments[i];
            const void* bytes = f.bytes.empty() ? nullptr : f.bytes.data();
            EXPECT_EQ(PutFragment(buffer, bytes, f.count), c.taken[i]) << "fragment " << i;
            position += c.taken[i];
            EXPECT_EQ(buffer.position, position) << "fragment " << i;
        }
        EXPECT_EQ(std::vector<std::uint8_t>(memory.begin(), memory.begin() + c.length), c.expected);
        for (std::size_t i = c.length; i < memory.size(); ++i) {
            EXPECT_EQ(memory[i], kGuard) << "written past the end at " << i;
        }
    }
}

TEST(CaptureFragment, NoBufferTakesNothing) {
    CaptureBuffer buffer{nullptr, 0, 0, 0};
    const std::uint8_t bytes[2] = {1, 2};
    EXPECT_EQ(PutFragment(buffer, bytes, 2), 0u);
    EXPECT_EQ(PutFragment(buffer, nullptr, 2), 0u);
    EXPECT_EQ(buffer.position, 0u);
}

}  // namespace
}  // namespace tavrel::pulse
