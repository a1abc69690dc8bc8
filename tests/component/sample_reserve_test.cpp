// The room for a clip's samples: whatever Take hands out holds the count asked for (written in
// full here, so that AddressSanitizer sees any short array), and preparing, dropping and
// destroying while the page-touching thread still runs is safe (ThreadSanitizer runs this).
#include "sample_reserve.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavrel {
namespace {

void Fill(std::int32_t* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int32_t>(i);
    }
}

TEST(SampleReserve, TakeHoldsTheCountAskedForWhateverWasPrepared) {
    constexpr std::size_t kPrepared = 960'000;
    // The whole room, half of it, less than half (a new array), more than it, and nothing.
    for (const std::size_t count : {kPrepared, kPrepared / 2, kPrepared / 2 - 1, std::size_t{10},
                                    kPrepared + 1, std::size_t{0}}) {
        SampleReserve reserve;
        reserve.Prepare(kPrepared, 2 * kPrepared);
        auto samples = reserve.Take(count);
        ASSERT_NE(samples, nullptr) << count;
        Fill(samples.get(), count);
        // Taken once: the next take is a new array of its own.
        auto again = reserve.Take(count);
        ASSERT_NE(again, nullptr) << count;
        EXPECT_NE(again.get(), samples.get()) << count;
        Fill(again.get(), count);
    }
}

TEST(SampleReserve, TakeWithoutPrepareGivesANewArray) {
    SampleReserve reserve;
    auto samples = reserve.Take(1000);
    ASSERT_NE(samples, nullptr);
    Fill(samples.get(), 1000);
    EXPECT_EQ(reserve.TakeBytes().first, nullptr);
}

TEST(SampleReserve, TheByteArrayIsHandedOutOnceWithItsSize) {
    SampleReserve reserve;
    reserve.Prepare(10, 1'920'000);
    auto [bytes, size] = reserve.TakeBytes();
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(size, 1'920'000u);
    std::memset(bytes.get(), 0x55, size);
    const auto again = reserve.TakeBytes();
    EXPECT_EQ(again.first, nullptr);
    EXPECT_EQ(again.second, 0u);
    // The samples are still there to take.
    auto samples = reserve.Take(10);
    ASSERT_NE(samples, nullptr);
    Fill(samples.get(), 10);
}

TEST(SampleReserve, PreparedAgainDroppedOrDestroyedWhileTheThreadRuns) {
    for (int round = 0; round < 20; ++round) {
        SampleReserve reserve;
        reserve.Prepare(4'000'000, 8'000'000);
        reserve.Prepare(2'000'000, 4'000'000);  // replaces the first room at once
        if (round % 2 == 0) {
            reserve.Drop();
            auto samples = reserve.Take(100);
            ASSERT_NE(samples, nullptr);
            Fill(samples.get(), 100);
        }
    }  // destroyed with its thread possibly still touching
}

}  // namespace
}  // namespace tavrel
