#include <gtest/gtest.h>

#include <cstdlib>

#include "mulaw.h"

namespace tavrel {
namespace {

// Reference codec written from G.711's segment definition, independent of the table lookup.
std::uint8_t ReferenceEncode(int s) {
    const int sign = s < 0 ? 0x80 : 0;
    int magnitude = std::abs(s);
    if (magnitude > 32635) {
        magnitude = 32635;
    }
    magnitude += 132;
    int segment = 7;
    while (segment > 0 && magnitude < (128 << segment)) {
        --segment;
    }
    const int mantissa = (magnitude >> (segment + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(sign | segment << 4 | mantissa));
}

int ReferenceDecode(std::uint8_t code) {
    const int u = static_cast<std::uint8_t>(~code);
    const int segment = (u >> 4) & 7;
    const int magnitude = ((((u & 0x0F) << 3) + 132) << segment) - 132;
    return (u & 0x80) != 0 ? -magnitude : magnitude;
}

TEST(MuLaw, EncodesEverySampleLikeTheReference) {
    for (int s = -32768; s <= 32767; ++s) {
        ASSERT_EQ(LinearToMuLaw(static_cast<std::int16_t>(s)), ReferenceEncode(s)) << s;
    }
}

TEST(MuLaw, DecodesEveryCodeLikeTheReference) {
    for (int code = 0; code < 256; ++code) {
        ASSERT_EQ(MuLawToLinear(static_cast<std::uint8_t>(code)),
                  ReferenceDecode(static_cast<std::uint8_t>(code)))
            << code;
    }
}

TEST(MuLaw, KnownValues) {
    struct Encode {
        std::int16_t sample;
        std::uint8_t code;
    };
    for (const Encode& e : {Encode{0, 0xFF}, Encode{32767, 0x80}, Encode{32635, 0x80},
                            Encode{-32768, 0x00}, Encode{-1, 0x7F}}) {
        EXPECT_EQ(LinearToMuLaw(e.sample), e.code) << e.sample;
    }
    struct Decode {
        std::uint8_t code;
        std::int16_t sample;
    };
    for (const Decode& d :
         {Decode{0xFF, 0}, Decode{0x80, 32124}, Decode{0x00, -32124}, Decode{0x7F, 0}}) {
        EXPECT_EQ(MuLawToLinear(d.code), d.sample) << int{d.code};
    }
}

TEST(MuLaw, DecodeThenEncodeIsStable) {
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        const std::uint8_t again = LinearToMuLaw(MuLawToLinear(c));
        // 0x7F (negative zero) comes back as 0xFF (positive zero).
        EXPECT_EQ(again, c == 0x7F ? 0xFF : c) << code;
    }
}

TEST(MuLaw, BlockCompression) {
    const std::int16_t in[] = {0, -1, 32767, -32768};
    std::uint8_t out[5] = {9, 9, 9, 9, 9};
    Pcm16ToMuLaw(out, in, 4);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0x7F);
    EXPECT_EQ(out[2], 0x80);
    EXPECT_EQ(out[3], 0x00);
    EXPECT_EQ(out[4], 9);
    Pcm16ToMuLaw(out, in, -1);
    EXPECT_EQ(out[0], 0xFF);
}

}  // namespace
}  // namespace tavrel
