// Encodes 16-bit mono samples with an encoder library as the export drives it (its settings
// record, chunks of the reported size, flush, close, the file closed, then the info tag), so
// that two libraries' files for the same samples can be compared.
//
//   tavrel_encode_samples LIBRARY SAMPLES.raw OUT.mp3 [FIELD=VALUE...]
//
// SAMPLES.raw holds little-endian 16-bit samples. Each FIELD=VALUE changes one field of the
// export's record (nPreset, dwBitrate, dwMaxBitrate, bEnableVBR, nVbrMethod, nVBRQuality,
// dwVbrAbr_bps), to compare the libraries on records other programs give them. Exit 0 when
// every call succeeded.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

// Sets the named field of the record; false for an unknown field or a value that is no number.
bool Change(BE_CONFIG& c, const std::string& assignment) {
    const auto equals = assignment.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    const std::string field = assignment.substr(0, equals);
    char* end = nullptr;
    const long value = std::strtol(assignment.c_str() + equals + 1, &end, 10);
    if (end == assignment.c_str() + equals + 1 || *end != '\0') {
        return false;
    }
    if (field == "nPreset") {
        c.nPreset = static_cast<std::int32_t>(value);
    } else if (field == "dwBitrate") {
        c.dwBitrate = static_cast<std::uint32_t>(value);
    } else if (field == "dwMaxBitrate") {
        c.dwMaxBitrate = static_cast<std::uint32_t>(value);
    } else if (field == "bEnableVBR") {
        c.bEnableVBR = static_cast<std::int32_t>(value);
    } else if (field == "nVbrMethod") {
        c.nVbrMethod = static_cast<std::int32_t>(value);
    } else if (field == "nVBRQuality") {
        c.nVBRQuality = static_cast<std::int32_t>(value);
    } else if (field == "dwVbrAbr_bps") {
        c.dwVbrAbr_bps = static_cast<std::uint32_t>(value);
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LIBRARY SAMPLES.raw OUT.mp3 [FIELD=VALUE...]\n", argv[0]);
        return 2;
    }
    BE_CONFIG settings = tavrel::MakeExportSettings();
    for (int i = 4; i < argc; ++i) {
        if (!Change(settings, argv[i])) {
            std::fprintf(stderr, "tavrel_encode_samples: no field setting: %s\n", argv[i]);
            return 2;
        }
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
