// The binding against the spy encoder: the six names looked up in order, the five required
// ones decided, the entry points called with the C convention, the library loaded anew by
// every Load and unloaded with the binding.
#include <gtest/gtest.h>

#include <cstring>

#include "be_config.h"
#include "encoder_library.h"
#include "library_redirect.h"
#include "scoped_env.h"
#include "spy_log.h"
#include "temp_dir.h"

namespace tavrel {
namespace {

using testing::CallNames;
using testing::ReadSpyLog;

// Tests the binding by loading spy libraries through a redirecting loader and then comparing three
// things: the names the loader was asked for, the entry points the binding holds, and the calls
// the spy wrote to its log. The fixture points the spy at a log inside a temporary directory
// before any library is loaded. Tests that look at unloading read the log only after the binding
// has let go of the library, because the unload is itself a log entry.
const std::vector<std::string> kLookupOrder = {"beInitStream",     "beEncodeChunk",
                                               "beDeinitStream",   "beCloseStream",
                                               "beWriteVBRHeader", "beWriteInfoTag"};

class EncoderLibraryTest : public ::testing::Test {
  protected:
    // Runs before each test body, so the log path is in place before a spy is loaded. The other
    // two variables are set to nullopt so that values from the caller's shell do not steer the
    // spy.
    EncoderLibraryTest() {
        environment.Set("TAVREL_SPY_LOG", log);
        environment.Set("TAVREL_SPY_FAIL", std::nullopt);
        environment.Set("TAVREL_SPY_CHUNK", std::nullopt);
    }

    // Must stay declared before log, whose initializer calls dir.File.
    testing::TempDir dir;
    std::string log = dir.File("spy.log");
    testing::ScopedEnv environment;
};

TEST_F(EncoderLibraryTest, LooksUpAllSixNamesInOrderAndDecidesTheRequiredFive) {
    // The expected result for one spy library. The rows show which name is optional: without
    // beWriteInfoTag the binding still has its required entry points, without beWriteVBRHeader it
    // does not.
    struct Case {
        const char* library;
        bool required;
        bool infoTag;
        bool vbrHeader;
    };
    const Case cases[] = {
        {testing::kSpyEncoder, true, true, true},
        {testing::kSpyEncoderWithoutInfoTag, true, false, true},
        {testing::kSpyEncoderWithoutVbrHeader, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        // A new loader for each case, so that its list of lookups holds this library's names only.
        testing::RedirectingLibraryLoader loader;
        const EncoderLibrary encoder = EncoderLibrary::Load(loader, c.library);
        ASSERT_TRUE(encoder.IsLoaded());
        // The full list is expected even for a library that lacks a name: a missing entry point
        // does not end the lookups early.
        EXPECT_EQ(*loader.lookups, kLookupOrder);
        EXPECT_EQ(encoder.HasRequiredEntryPoints(), c.required);
        const EncoderEntryPoints& entry = encoder.EntryPoints();
        EXPECT_NE(entry.beInitStream, nullptr);
        EXPECT_NE(entry.beEncodeChunk, nullptr);
        EXPECT_NE(entry.beDeinitStream, nullptr);
        EXPECT_NE(entry.beCloseStream, nullptr);
        EXPECT_EQ(entry.beWriteVBRHeader != nullptr, c.vbrHeader);
        EXPECT_EQ(entry.beWriteInfoTag != nullptr, c.infoTag);
    }
}

TEST_F(EncoderLibraryTest, MissingLibraryIsNotLoadedAndHasNoEntryPoints) {
    testing::RedirectingLibraryLoader loader;
    const EncoderLibrary encoder = EncoderLibrary::Load(loader, dir.File("missing_encoder.so"));
    EXPECT_FALSE(encoder.IsLoaded());
    EXPECT_FALSE(encoder.HasRequiredEntryPoints());
    // No name may be looked up when the library itself did not load.
    EXPECT_TRUE(loader.lookups->empty());
    EXPECT_EQ(encoder.EntryPoints().beInitStream, nullptr);
    EXPECT_EQ(encoder.EntryPoints().beWriteInfoTag, nullptr);
}

TEST_F(EncoderLibraryTest, LoadsTheEncoderLibraryByItsNameThroughTheCurrentLoader) {
    testing::ScopedEncoderRedirect redirect(testing::kSpyEncoder);
    const EncoderLibrary encoder = EncoderLibrary::Load();
    EXPECT_TRUE(encoder.HasRequiredEntryPoints());
    EXPECT_EQ(redirect.loader().loads, std::vector<std::string>{kEncoderLibraryName});
}

// The inner block destroys the binding before the log is read; otherwise the final "unload" entry
// would not be there yet.
TEST_F(EncoderLibraryTest, EntryPointsReceiveTheirArgumentsAndTheRecordByteForByte) {
    {
        testing::RedirectingLibraryLoader loader;
        const EncoderLibrary encoder = EncoderLibrary::Load(loader, testing::kSpyEncoder);
        ASSERT_TRUE(encoder.HasRequiredEntryPoints());
        const auto& entry = encoder.EntryPoints();
        const BE_CONFIG settings = MakeExportSettings();
        std::uint32_t chunk = 0;
        std::uint32_t bufferSize = 0;
        HBE_STREAM stream = 0;
        ASSERT_EQ(entry.beInitStream(&settings, &chunk, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
        EXPECT_EQ(chunk, 1152u);
        std::vector<std::uint8_t> output(bufferSize);
        const std::int16_t samples[3] = {1, -2, 0x7FFF};
        std::uint32_t written = 0;
        EXPECT_EQ(entry.beEncodeChunk(stream, 3, samples, output.data(), &written),
                  BE_ERR_SUCCESSFUL);
        // Three 16-bit samples make 6 bytes, and the spy hands the samples back unchanged as its
        // output.
        EXPECT_EQ(written, 6u);
        EXPECT_EQ(std::memcmp(output.data(), samples, 6), 0);
        EXPECT_EQ(entry.beDeinitStream(stream, output.data(), &written), BE_ERR_SUCCESSFUL);
        EXPECT_EQ(entry.beCloseStream(stream), BE_ERR_SUCCESSFUL);
        const std::string mp3 = dir.File("out.mp3");
        EXPECT_EQ(entry.beWriteInfoTag(stream, mp3.c_str()), BE_ERR_SUCCESSFUL);
        EXPECT_EQ(entry.beWriteVBRHeader(mp3.c_str()), BE_ERR_SUCCESSFUL);
    }
    const auto calls = ReadSpyLog(log);
    EXPECT_EQ(CallNames(calls),
              (std::vector<std::string>{"load", "beInitStream", "beEncodeChunk", "beDeinitStream",
                                        "beCloseStream", "beWriteInfoTag", "beWriteVBRHeader",
                                        "unload"}));
    const BE_CONFIG settings = MakeExportSettings();
    std::vector<std::uint8_t> record(331);
    std::memcpy(record.data(), &settings, sizeof settings);
    // The log entries are indexed in call order: 0 is the load, 1 beInitStream, 2 beEncodeChunk, 4
    // beCloseStream and 5 beWriteInfoTag.
    EXPECT_EQ(testing::FromHex(calls[1].Field("config")), record);
    const std::string stream = calls[1].Field("stream");
    EXPECT_EQ(calls[2].Field("stream"), stream);
    EXPECT_EQ(calls[2].Number("samples"), 3u);
    EXPECT_EQ(calls[4].Field("stream"), stream);
    EXPECT_EQ(calls[5].Field("stream"), stream);
    EXPECT_EQ(calls[5].Field("path"), dir.File("out.mp3"));
    // The last entry is the unload, and it counts no stream still open.
    EXPECT_EQ(calls.back().Number("open"), 0u);
}

TEST_F(EncoderLibraryTest, EveryLoadLoadsAnewAndUnloadReleasesTheLibrary) {
    testing::RedirectingLibraryLoader loader;
    // Both rounds share one loader, so a library kept from the first round would show as a missing
    // second "load".
    for (int round = 0; round < 2; ++round) {
        EncoderLibrary encoder = EncoderLibrary::Load(loader, testing::kSpyEncoder);
        ASSERT_TRUE(encoder.IsLoaded());
        EXPECT_EQ(CallNames(ReadSpyLog(log)).back(), "load");
        encoder.Unload();
        EXPECT_FALSE(encoder.IsLoaded());
        EXPECT_EQ(encoder.EntryPoints().beInitStream, nullptr);
        EXPECT_EQ(CallNames(ReadSpyLog(log)).back(), "unload");
    }
    EXPECT_EQ(CallNames(ReadSpyLog(log)),
              (std::vector<std::string>{"load", "unload", "load", "unload"}));
}

TEST_F(EncoderLibraryTest, MovingHandsTheLibraryOver) {
    testing::RedirectingLibraryLoader loader;
    EncoderLibrary first = EncoderLibrary::Load(loader, testing::kSpyEncoder);
    EncoderLibrary second = std::move(first);
    EXPECT_FALSE(first.IsLoaded());  // NOLINT(bugprone-use-after-move): moved-from state is defined
    EXPECT_EQ(first.EntryPoints().beInitStream, nullptr);
    EXPECT_TRUE(second.HasRequiredEntryPoints());
    // Assigning an empty binding releases the library that second holds. One "unload" in the log
    // shows that the moved-from binding did not release it as well.
    second = EncoderLibrary();
    EXPECT_EQ(CallNames(ReadSpyLog(log)), (std::vector<std::string>{"load", "unload"}));
}

}  // namespace
}  // namespace tavrel
