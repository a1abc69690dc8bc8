// What the real encoder library keeps allocated after an export: with the info tag asked for,
// its beCloseStream keeps the stream for the tag writer, which frees it. An export that fails
// after beInitStream never calls the tag writer, so the stream stays allocated (about 390 KB
// each time); a finished export leaves nothing. Measured on the C runtime's heap, which the
// library's allocations come from (it imports msvcrt.dll, as this program does).
#include <malloc.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "be_config.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace tavrel {
namespace {

// Bytes in use on the C runtime's heap.
long long HeapInUse() {
    _HEAPINFO entry{};
    long long used = 0;
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) {
            used += static_cast<long long>(entry._size);
        }
    }
    return used;
}

template <class Function>
Function* Entry(HMODULE library, const char* name) {
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

class RealEncoderMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto path = testing::GetEnv("TAVREL_LAME_DLL");
        ASSERT_TRUE(path.has_value()) << "TAVREL_LAME_DLL names no library";
        dll = *path;
    }

    // One export through the library as SaveRecord drives it, loaded and unloaded around it;
    // `fail` ends it after the first chunk, as a short write does (beCloseStream, unload).
    void Export(bool fail) {
        HMODULE library = LoadLibraryA(dll.c_str());
        ASSERT_NE(library, nullptr) << dll;
        auto* init = Entry<BeInitStreamFn>(library, "beInitStream");
        auto* encode = Entry<BeEncodeChunkFn>(library, "beEncodeChunk");
        auto* deinit = Entry<BeDeinitStreamFn>(library, "beDeinitStream");
        auto* close = Entry<BeCloseStreamFn>(library, "beCloseStream");
        auto* tag = Entry<BeWriteInfoTagFn>(library, "beWriteInfoTag");
        ASSERT_TRUE(init && encode && deinit && close && tag);

        const BE_CONFIG settings = MakeExportSettings();
        std::uint32_t chunk = 0;
        std::uint32_t bufferSize = 0;
        HBE_STREAM stream = 0;
        ASSERT_EQ(init(&settings, &chunk, &bufferSize, &stream), BE_ERR_SUCCESSFUL);
        std::vector<std::uint8_t> output(bufferSize);
        const std::vector<std::int16_t> samples(chunk, 1000);
        std::uint32_t written = 0;
        std::FILE* file = std::fopen(target.c_str(), "wb+");
        ASSERT_NE(file, nullptr);
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(encode(stream, chunk, samples.data(), output.data(), &written), 0u);
            std::fwrite(output.data(), 1, written, file);
            if (fail) {
                break;
            }
        }
        if (!fail) {
            ASSERT_EQ(deinit(stream, output.data(), &written), 0u);
            std::fwrite(output.data(), 1, written, file);
        }
        close(stream);
        std::fclose(file);
        if (!fail) {
            tag(stream, target.c_str());
        }
        FreeLibrary(library);
    }

    // Bytes per export still in use after `rounds` exports (after one to warm up).
    long long GrowthPerExport(bool fail, int rounds = 8) {
        Export(fail);
        const long long before = HeapInUse();
        for (int i = 0; i < rounds; ++i) {
            Export(fail);
        }
        return (HeapInUse() - before) / rounds;
    }

    std::string dll;
    testing::TempDir dir;
    const std::string target = dir.File("out.mp3");
};

TEST_F(RealEncoderMemory, FinishedExportLeavesNothing) {
    const long long growth = GrowthPerExport(false);
    std::printf("finished export: %lld bytes per export left allocated\n", growth);
    EXPECT_LT(growth, 4 * 1024);
}

TEST_F(RealEncoderMemory, ExportFailingAfterTheStreamStartedLeavesTheStream) {
    const long long growth = GrowthPerExport(true);
    std::printf("failed export: %lld bytes per export left allocated\n", growth);
    // The cost the README states: about 390 KB a failed export.
    EXPECT_GT(growth, 300 * 1024);
    EXPECT_LT(growth, 480 * 1024);
}

}  // namespace
}  // namespace tavrel
