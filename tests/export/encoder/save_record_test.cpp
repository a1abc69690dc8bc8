// SaveRecord over the spy encoder library: the guard, the dialog, the order of the encoder's
// calls, and what each failure leaves on disk.
#include <filesystem>

#include "be_config.h"
#include "faulty_library_loader.h"
#include "faulty_save_dialog.h"
#include "fifo.h"
#include "file_size_limit.h"
#include "key_conversion.h"
#include "save_record_fixture.h"
#include "special_files.h"

namespace tavrel::testing {
namespace {

using Names = std::vector<std::string>;

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The bytes the spy writes for these samples: their own bytes, host order.
std::string SampleBytes(const std::vector<std::int16_t>& samples) {
    return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

class SaveRecordSpy : public SaveRecordFixture {
  protected:
    void SetUp() override {
        SaveRecordFixture::SetUp();
        RecordClip(u"A", clip);
    }
    const std::vector<std::int16_t> clip{1, -2, 3, -4, 5, -6, 7};
    ScopedEncoderRedirect spy{kSpyEncoder};
};

TEST_F(SaveRecordSpy, EncodesInReportedChunksThenClosesThenTags) {
    env.Set("TAVREL_SPY_CHUNK", "3");
    Save();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(proposed, "take.mp3");
    const auto calls = ReadSpyLog(spyLog);
    EXPECT_EQ(CallNames(calls),
              (Names{"load", "beInitStream", "beEncodeChunk", "beEncodeChunk", "beEncodeChunk",
                     "beDeinitStream", "beCloseStream", "beWriteInfoTag", "unload"}));
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[2].Number("samples"), 3u);
    EXPECT_EQ(calls[3].Number("samples"), 3u);
    EXPECT_EQ(calls[4].Number("samples"), 1u) << "only the last chunk is shorter";
    EXPECT_EQ(calls[8].Number("open"), 0u);
    // The tag writer gets the stream that was opened and the closed, complete file.
    EXPECT_EQ(calls[7].Field("stream"), calls[1].Field("stream"));
    EXPECT_EQ(calls[7].Field("path"), target);
    EXPECT_EQ(calls[7].Number("size"), clip.size() * 2 + 5);
    EXPECT_EQ(Text(ReadFileBytes(target)), SampleBytes(clip) + "FLUSH" + "INFOTAG");

    // The settings record, byte for byte.
    const BE_CONFIG expected = MakeExportSettings();
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&expected);
    EXPECT_EQ(FromHex(calls[1].Field("config")), Bytes(raw, raw + sizeof expected));
}

// A failed export keeps what it wrote, with no tag, in a new file as in a replaced one. A failing
// tag writer fails no export: the stream is whole.
TEST_F(SaveRecordSpy, FailuresLeaveWhatTheyShould) {
    struct Row {
        const char* name;
        const char* fail;  // TAVREL_SPY_FAIL
        const char* chunk;
        Names calls;
        std::string file;                 // what the file holds afterwards
        const char* overstate = nullptr;  // TAVREL_SPY_OVERSTATE
        const char* buffer = nullptr;     // TAVREL_SPY_BUFFER
    };
    const std::string all = SampleBytes(clip);
    const Row rows[] = {
        {"beInitStream fails", "beInitStream", "3", {"load", "beInitStream", "unload"}, ""},
        {"chunk size 0", nullptr, "0", {"load", "beInitStream", "beCloseStream", "unload"}, ""},
        {"second chunk fails",
         "beEncodeChunk:2",
         "3",
         {"load", "beInitStream", "beEncodeChunk", "beEncodeChunk", "beCloseStream", "unload"},
         all.substr(0, 6)},
        {"flush fails",
         "beDeinitStream",
         "3",
         {"load", "beInitStream", "beEncodeChunk", "beEncodeChunk", "beEncodeChunk",
          "beDeinitStream", "beCloseStream", "unload"},
         all},
        {"tag fails",
         "beWriteInfoTag",
         "1152",
         {"load", "beInitStream", "beEncodeChunk", "beDeinitStream", "beCloseStream",
          "beWriteInfoTag", "unload"},
         all + "FLUSH"},
        // A count beyond the output buffer is a broken call: nothing past the buffer is read.
        {"second chunk claims more than the buffer",
         nullptr,
         "3",
         {"load", "beInitStream", "beEncodeChunk", "beEncodeChunk", "beCloseStream", "unload"},
         all.substr(0, 6),
         "beEncodeChunk:2"},
        {"flush claims more than the buffer",
         nullptr,
         "3",
         {"load", "beInitStream", "beEncodeChunk", "beEncodeChunk", "beEncodeChunk",
          "beDeinitStream", "beCloseStream", "unload"},
         all,
         "beDeinitStream"},
        {"each chunk fills the buffer exactly",
         nullptr,
         "3",
         {"load", "beInitStream", "beEncodeChunk", "beEncodeChunk", "beEncodeChunk",
          "beDeinitStream", "beCloseStream", "beWriteInfoTag", "unload"},
         all + "FLUSH" + "INFOTAG",
         nullptr,
         "6"},
    };
    for (const Row& row : rows) {
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (replacing ? ", replacing a file" : ""));
            std::filesystem::remove(spyLog);
            std::filesystem::remove(target);
            if (replacing) {
                WriteFileBytes(target, Bytes(5000, 'x'));
            }
            env.Set("TAVREL_SPY_FAIL",
                    row.fail ? std::optional<std::string>(row.fail) : std::nullopt);
            env.Set("TAVREL_SPY_CHUNK", row.chunk);
            const auto optional = [](const char* text) {
                return text ? std::optional<std::string>(text) : std::nullopt;
            };
            env.Set("TAVREL_SPY_OVERSTATE", optional(row.overstate));
            env.Set("TAVREL_SPY_BUFFER", optional(row.buffer));
            Save();
            const auto calls = ReadSpyLog(spyLog);
            EXPECT_EQ(CallNames(calls), row.calls);
            if (!calls.empty()) {
                EXPECT_EQ(calls.back().Number("open"), 0u) << "no stream left open";
            }
            ASSERT_TRUE(std::filesystem::exists(target));
            EXPECT_EQ(Text(ReadFileBytes(target)), row.file);
        }
    }
}

TEST_F(SaveRecordSpy, NothingIsWrittenWithoutTheLibraryOrAFile) {
    // The file cannot be opened: the library was loaded and is unloaded again.
    answer = dir.File("missing/folder/out.mp3");
    Save();
    EXPECT_EQ(SpyCalls(), (Names{"load", "unload"}));

    // Cancelled: nothing is loaded, nothing created.
    std::filesystem::remove(spyLog);
    answer.reset();
    Save();
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(SpyCalls().empty());
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(SaveRecordSpy, ExistingFileIsReplaced) {
    WriteFileBytes(target, Bytes(5000, 'x'));
    Save();
    EXPECT_EQ(Text(ReadFileBytes(target)), SampleBytes(clip) + "FLUSH" + "INFOTAG");
}

// A file size limit stands in for a full disk: a write past it comes back short (EFBIG), as one
// on a full disk does (ENOSPC).
TEST_F(SaveRecordSpy, ShortWriteEndsTheExport) {
    constexpr std::uint64_t kLimit = 10000;
    RecordClip(u"A", std::vector<std::int16_t>(20000, 9));
    {
        const ScopedFileSizeLimit limit(kLimit);
        if (!limit.Active()) {
            GTEST_SKIP() << "no file size limit on this platform";
        }
        Save();
    }
    const Names calls = SpyCalls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[calls.size() - 2], "beCloseStream");
    EXPECT_EQ(calls.back(), "unload");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "beDeinitStream"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "beWriteInfoTag"), 0);
    EXPECT_LE(ReadFileBytes(target).size(), kLimit) << "what was written stays";
}

// Every write of the loop and of the flush fits the stream's buffer, and only the close finds
// that the bytes do not fit the file: no tag then, and the file the export made is removed; a
// replaced one keeps what reached it.
TEST_F(SaveRecordSpy, BytesThatFailAtTheCloseFailTheExport) {
    // 3005 bytes in all, fewer than the stream's buffer holds, more than the limit lets through.
    // The spy's own log stays below it.
    constexpr std::uint64_t kLimit = 2048;
    RecordClip(u"A", std::vector<std::int16_t>(1500, 9));
    env.Set("TAVREL_SPY_CHUNK", "1500");
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        std::filesystem::remove(spyLog);
        std::filesystem::remove(target);
        if (replacing) {
            WriteFileBytes(target, Bytes(100, 'x'));
        }
        {
            const ScopedFileSizeLimit limit(kLimit);
            if (!limit.Active()) {
                GTEST_SKIP() << "no file size limit on this platform";
            }
            Save();
        }
        EXPECT_EQ(SpyCalls(), (Names{"load", "beInitStream", "beEncodeChunk", "beDeinitStream",
                                     "beCloseStream", "unload"}));
        ASSERT_EQ(std::filesystem::exists(target), replacing);
        if (replacing) {
            EXPECT_LE(std::filesystem::file_size(target), kLimit);
        }
    }
}

TEST_F(SaveRecordSpy, WritesOnlyToARegularFile) {
    // More than a pipe's buffer holds: a FIFO without a reader would stall the export.
    RecordClip(u"A", std::vector<std::int16_t>(100000, 9));
    std::vector<std::string> targets{NullDevicePath(), dir.File("folder")};
    std::filesystem::create_directory(targets.back());
    if (MakeFifo(dir.File("pipe.mp3"))) {
        targets.push_back(dir.File("pipe.mp3"));
    }
    for (const std::string& path : targets) {
        SCOPED_TRACE(path);
        std::filesystem::remove(spyLog);
        answer = path;
        Save();
        EXPECT_EQ(SpyCalls(), (Names{"load", "unload"})) << "nothing opened, nothing encoded";
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
}

TEST_F(SaveRecordSpy, EmptyClipStillGetsOneEncodeTheFlushAndTheTag) {
    RecordClip(u"A", {});
    Save();
    const auto calls = ReadSpyLog(spyLog);
    ASSERT_EQ(CallNames(calls), (Names{"load", "beInitStream", "beEncodeChunk", "beDeinitStream",
                                       "beCloseStream", "beWriteInfoTag", "unload"}));
    EXPECT_EQ(calls[2].Number("samples"), 0u);
    EXPECT_EQ(Text(ReadFileBytes(target)), "FLUSHINFOTAG");
}

TEST_F(SaveRecordSpy, TwoSavesEachLoadTheirOwnLibrary) {
    Save();
    Save();
    const Names calls = SpyCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "load"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "unload"), 2);
    EXPECT_EQ(dialogs, 2);
}

TEST_F(SaveRecordSpy, TheKeyIsReadAfterTheDialog) {
    duringDialog = [this] { RecordClip(u"B", {42, 43}); };
    Save();
    EXPECT_EQ(Text(ReadFileBytes(target)), SampleBytes({42, 43}) + "FLUSH" + "INFOTAG");
}

TEST_F(SaveRecordSpy, DefaultNames) {
    struct Case {
        std::u16string given;
        std::string proposed;
    };
    const Case cases[] = {
        {u"", ""},
        {std::u16string(511, u'a'), std::string(511, 'a')},
        {std::u16string(600, u'b'), std::string(511, 'b')},
        // Characters of several bytes (UTF-8 here, not in every ANSI code page): the cut moves
        // before the one that would not fit whole.
        {std::u16string(300, u'\u00e9'),
         [] {
             const std::string one = NarrowFromBstr(Bstr(u"\u00e9"));
             std::string s;
             while (s.size() + one.size() <= 511 && s.size() < 300 * one.size()) {
                 s += one;
             }
             return s;
         }()},
    };
    answer.reset();
    for (const Case& c : cases) {
        Save(c.given);
        EXPECT_EQ(proposed, c.proposed);
    }
    EXPECT_EQ(record->SaveRecord(nullptr), S_OK);
    EXPECT_EQ(proposed, "");
}

class SaveRecordGuard : public SaveRecordFixture {
  protected:
    ScopedEncoderRedirect spy{kSpyEncoder};
};

TEST_F(SaveRecordGuard, NoDialogUnlessIdleWithAStoredClip) {
    Save();
    EXPECT_EQ(dialogs, 0) << "before the first StopRecord";

    RecordClip(u"A", {1, 2, 3, 4});
    record->StartRecord(Bstr(u"B"));
    Save();
    EXPECT_EQ(dialogs, 0) << "while recording";
    devices.script().Capture(Bytes(1'920'000, 0));
    Save();
    EXPECT_EQ(dialogs, 1) << "a full capture is ended by the guard; the stored clip is saved";
    EXPECT_EQ(Text(ReadFileBytes(target)), SampleBytes({1, 2, 3, 4}) + "FLUSH" + "INFOTAG");

    record->PlayRecord(Bstr(u"A"));
    Save();
    EXPECT_EQ(dialogs, 1) << "while playing";
    record->PausePlay();
    Save();
    EXPECT_EQ(dialogs, 1) << "while paused";
    record->StopPlay();
    Save();
    EXPECT_EQ(dialogs, 2);
}

TEST_F(SaveRecordGuard, MissingLibraryOrEntryPoints) {
    RecordClip(u"A", {1});
    struct Case {
        const char* library;
        Names calls;
        std::string file;  // "" none
    };
    const Case cases[] = {
        {"/nonexistent/libnothing.so", {}, ""},
        {kSpyEncoderWithoutVbrHeader, {"load", "unload"}, ""},
        {kSpyEncoderWithoutInfoTag,
         {"load", "beInitStream", "beEncodeChunk", "beDeinitStream", "beCloseStream",
          "beWriteVBRHeader", "unload"},
         SampleBytes({1}) + "FLUSH" + "VBRHEADER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        std::filesystem::remove(spyLog);
        std::filesystem::remove(target);
        ScopedEncoderRedirect redirect(c.library);
        const int before = dialogs;
        Save();
        EXPECT_EQ(dialogs, before + 1) << "the dialog comes first";
        EXPECT_EQ(SpyCalls(), c.calls);
        EXPECT_EQ(std::filesystem::exists(target), !c.file.empty());
        if (!c.file.empty()) {
            EXPECT_EQ(Text(ReadFileBytes(target)), c.file);
        }
    }
}

// One step of the loader or the dialog fails (a forwarding wrapper around the spy's loader and
// the fixture's dialog): each of the five required look-ups ends the export before the file is
// made and unloads the library; the optional sixth falls back to the VBR header.
TEST_F(SaveRecordGuard, AFailedLoadLookUpOrDialogEndsTheExportCleanly) {
    RecordClip(u"A", {1});
    const Names none;
    const Names loadedOnly{"load", "unload"};
    const Names withVbrHeader{"load",           "beInitStream",  "beEncodeChunk",
                              "beDeinitStream", "beCloseStream", "beWriteVBRHeader",
                              "unload"};
    struct Case {
        const char* step;
        int n;
        bool dialogAnswered;
        Names calls;
        std::string file;  // "" none
    };
    const Case cases[] = {
        {"Ask", 1, false, none, ""},
        {"Load", 1, true, none, ""},
        {"Find", 1, true, loadedOnly, ""},
        {"Find", 2, true, loadedOnly, ""},
        {"Find", 3, true, loadedOnly, ""},
        {"Find", 4, true, loadedOnly, ""},
        {"Find", 5, true, loadedOnly, ""},
        {"Find", 6, true, withVbrHeader, SampleBytes({1}) + "FLUSH" + "VBRHEADER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.n));
        std::filesystem::remove(spyLog);
        std::filesystem::remove(target);
        const auto plan = std::make_shared<FaultPlan>(c.step, c.n);
        const ScopedReplacement<LibraryLoader> faultyLoader(
            LibraryLoaderSeam(),
            std::make_shared<FaultyLibraryLoader>(LibraryLoaderSeam().Current(), plan));
        const ScopedReplacement<SaveDialog> faultyDialog(
            SaveDialogSeam(), std::make_shared<FaultySaveDialog>(SaveDialogSeam().Current(), plan));
        const int before = dialogs;
        Save();
        EXPECT_EQ(plan->Failed(), 1);
        EXPECT_EQ(dialogs, before + (c.dialogAnswered ? 1 : 0));
        EXPECT_EQ(SpyCalls(), c.calls);
        EXPECT_EQ(std::filesystem::exists(target), !c.file.empty());
        if (!c.file.empty()) {
            EXPECT_EQ(Text(ReadFileBytes(target)), c.file);
        }
    }
}

}  // namespace
}  // namespace tavrel::testing
