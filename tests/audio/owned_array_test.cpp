// The engine's and the clips' arrays: zeroed when asked at every size (a large one mapped on
// its own), counted while held, released once by whoever owns them last.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "owned_array.h"

namespace tavrel {
namespace {

TEST(OwnedArray, ZeroedAtEverySizeAndCountedWhileHeld) {
    const std::size_t before = memory::BytesHeld();
    for (const std::size_t count : {0u, 1u, 4'095u, 262'143u, 262'144u, 960'000u, 4'000'000u}) {
        SCOPED_TRACE(count);
        auto array = OwnedArray<std::int32_t>::Make(count, true);
        ASSERT_TRUE(array);
        EXPECT_EQ(array.size(), count);
        EXPECT_EQ(memory::BytesHeld() - before, 4 * count);
        EXPECT_TRUE(std::all_of(array.get(), array.get() + count, [](auto v) { return v == 0; }));
        std::fill(array.get(), array.get() + count, -1);  // every page can be written
        if (count > 0) {
            EXPECT_EQ(array[count - 1], -1);
        }
    }
    EXPECT_EQ(memory::BytesHeld(), before);
}

TEST(OwnedArray, MovedOwnershipIsReleasedOnce) {
    const std::size_t before = memory::BytesHeld();
    auto first = OwnedArray<std::uint8_t>::Make(std::size_t{3} << 20);
    auto second = OwnedArray<std::uint8_t>::Make(10);
    std::uint8_t* large = first.get();
    second = std::move(first);  // the small one goes
    EXPECT_EQ(second.get(), large);
    EXPECT_FALSE(first);
    EXPECT_EQ(memory::BytesHeld() - before, std::size_t{3} << 20);
    OwnedArray<std::uint8_t> third(std::move(second));
    EXPECT_EQ(third.get(), large);
    third.reset();
    EXPECT_EQ(memory::BytesHeld(), before);
    EXPECT_FALSE(OwnedArray<std::uint64_t>::Make(static_cast<std::size_t>(-1) / 4));
}

}  // namespace
}  // namespace tavrel
