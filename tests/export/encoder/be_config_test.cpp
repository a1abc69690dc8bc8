// The settings record as encoder libraries read it: every field at its offset with its
// size, and the export's settings byte for byte.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "be_config.h"
#include "file_bytes.h"

namespace tavrel {
namespace {

// Checks the settings record as raw memory, in two independent ways. The first test walks a table
// of member names, offsets and sizes with a running total, so a gap, a swap or a changed width
// fails under the member's name. The second writes the expected bytes by hand at fixed offsets,
// without using the struct, and compares them with what MakeExportSettings returns.
struct FieldLayout {
    const char* name;
    std::size_t offset;
    std::size_t size;
};

// The member's name is turned into text here so that a failed expectation can print it; sizeof
// takes the member unevaluated, so no record object is needed.
#define TAVREL_FIELD(field)                                          \
    FieldLayout {                                                    \
#field, offsetof(BE_CONFIG, field), sizeof(BE_CONFIG::field) \
    }

TEST(BeConfig, FieldsLieAtTheirOffsetsInRecordOrder) {
    const FieldLayout fields[] = {
        TAVREL_FIELD(dwConfig),        TAVREL_FIELD(dwStructVersion),
        TAVREL_FIELD(dwStructSize),    TAVREL_FIELD(dwSampleRate),
        TAVREL_FIELD(dwReSampleRate),  TAVREL_FIELD(nMode),
        TAVREL_FIELD(dwBitrate),       TAVREL_FIELD(dwMaxBitrate),
        TAVREL_FIELD(nPreset),         TAVREL_FIELD(dwMpegVersion),
        TAVREL_FIELD(dwPsyModel),      TAVREL_FIELD(dwEmphasis),
        TAVREL_FIELD(bPrivate),        TAVREL_FIELD(bCRC),
        TAVREL_FIELD(bCopyright),      TAVREL_FIELD(bOriginal),
        TAVREL_FIELD(bWriteVBRHeader), TAVREL_FIELD(bEnableVBR),
        TAVREL_FIELD(nVBRQuality),     TAVREL_FIELD(dwVbrAbr_bps),
        TAVREL_FIELD(nVbrMethod),      TAVREL_FIELD(bNoRes),
        TAVREL_FIELD(bStrictIso),      TAVREL_FIELD(nQuality),
        TAVREL_FIELD(btReserved),
    };
    // The running total is the offset a packed record needs: 23 members of 4 bytes reach 92,
    // nQuality's 2 bytes reach 94 and btReserved's 237 reach 331.
    std::size_t expected = 0;
    for (const auto& field : fields) {
        EXPECT_EQ(field.offset, expected) << field.name;
        const std::size_t size = std::strcmp(field.name, "nQuality") == 0     ? 2
                                 : std::strcmp(field.name, "btReserved") == 0 ? 237
                                                                              : 4;
        EXPECT_EQ(field.size, size) << field.name;
        expected += size;
    }
    EXPECT_EQ(expected, 331u);
    // Catches padding after the last member, which the offsets alone cannot show.
    EXPECT_EQ(sizeof(BE_CONFIG), 331u);
}

#undef TAVREL_FIELD

TEST(BeConfig, ExportSettingsAreTheZeroedRecordWithTheFixedValues) {
    // Bytes that no put call touches stay zero and are compared too, including the reserved tail.
    testing::Bytes expected(331, 0);
    const auto put = [&](std::size_t offset, std::uint32_t value) {
        testing::PutLe32At(expected, offset, value);
    };
    put(0, 256);     // dwConfig: BE_CONFIG_LAME
    put(4, 1);       // dwStructVersion
    put(8, 331);     // dwStructSize
    put(12, 32000);  // dwSampleRate
    put(20, 3);      // nMode: mono
    put(24, 128);    // dwBitrate
    put(32, 4);      // nPreset: LQP_R3MIX
    put(36, 1);      // dwMpegVersion: MPEG-1
    put(60, 1);      // bOriginal
    put(64, 1);      // bWriteVBRHeader
    put(84, 1);      // bNoRes

    const BE_CONFIG settings = MakeExportSettings();
    testing::Bytes actual(331);
    std::memcpy(actual.data(), &settings, sizeof settings);
    EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace tavrel
