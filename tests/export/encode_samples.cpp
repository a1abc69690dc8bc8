// Encodes 16-bit mono samples with an encoder library as the export drives it (its settings
// record, chunks of the reported size, flush, close, the file closed, then the info tag), so
// that two libraries' files for the same samples can be compared.
//
//   tavrel_encode_samples LIBRARY SAMPLES.raw OUT.mp3
//
// SAMPLES.raw holds little-endian 16-bit samples. Exit 0 when every call succeeded.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "be_config.h"
#include "library_loader.h"

namespace {

template <class Function>
Function* Entry(tavrel::LoadedLibrary& library, const char* name) {
    return reinterpret_cast<Function*>(library.Find(name));
}

int Fail(const char* what) {
    std::fprintf(stderr, "tavrel_encode_samples: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s LIBRARY SAMPLES.raw OUT.mp3\n", argv[0]);
        return 2;
    }
    std::vector<std::int16_t> samples;
    if (std::FILE* in = std::fopen(argv[2], "rb")) {
        unsigned char pair[2];
        while (std::fread(pair, 1, 2, in) == 2) {
            samples.push_back(static_cast<std::int16_t>(pair[0] | (pair[1] << 8)));
        }
        std::fclose(in);
    } else {
        return Fail("cannot read the samples");
    }
    auto library = tavrel::MakePlatformLibraryLoader()->Load(argv[1]);
    if (!library) {
        return Fail("cannot load the library");
    }
    auto* init = Entry<BeInitStreamFn>(*library, "beInitStream");
    auto* encode = Entry<BeEncodeChunkFn>(*library, "beEncodeChunk");
    auto* deinit = Entry<BeDeinitStreamFn>(*library, "beDeinitStream");
    auto* close = Entry<BeCloseStreamFn>(*library, "beCloseStream");
    auto* tag = Entry<BeWriteInfoTagFn>(*library, "beWriteInfoTag");
    if (!init || !encode || !deinit || !close || !tag) {
        return Fail("the library lacks an entry point");
    }
    const BE_CONFIG settings = tavrel::MakeExportSettings();
    std::uint32_t chunk = 0;
    std::uint32_t bufferSize = 0;
    HBE_STREAM stream = 0;
    if (init(&settings, &chunk, &bufferSize, &stream) != BE_ERR_SUCCESSFUL || chunk == 0) {
        return Fail("beInitStream failed");
    }
    std::vector<std::uint8_t> output(bufferSize);
    std::FILE* out = std::fopen(argv[3], "wb+");
    if (out == nullptr) {
        close(stream);
        return Fail("cannot create the MP3 file");
    }
    bool ok = true;
    std::uint32_t written = 0;
    for (std::size_t done = 0; ok && done < samples.size();) {
        const auto count =
            static_cast<std::uint32_t>(std::min<std::size_t>(chunk, samples.size() - done));
        ok = encode(stream, count, samples.data() + done, output.data(), &written) == 0 &&
             std::fwrite(output.data(), 1, written, out) == written;
        done += count;
    }
    ok = ok && deinit(stream, output.data(), &written) == 0 &&
         std::fwrite(output.data(), 1, written, out) == written;
    close(stream);
    std::fclose(out);
    if (!ok) {
        return Fail("encoding failed");
    }
    return tag(stream, argv[3]) == BE_ERR_SUCCESSFUL ? 0 : Fail("beWriteInfoTag failed");
}
