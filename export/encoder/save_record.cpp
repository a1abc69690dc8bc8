#include "save_record.h"

#include <memory>
#include <new>
#include <optional>

#include "be_config.h"
#include "encoder_library.h"
#include "export_file.h"
#include "save_dialog.h"

namespace tavrel {
namespace {

// What one export holds, released in the order the encoder library expects its callers to
// keep: output buffer, 16-bit copy, file, library. A failed export's file keeps what was
// written to it, with no tag.
struct ExportResources {
    std::unique_ptr<std::int16_t[]> copy;
    EncoderLibrary encoder;
    std::optional<ExportFile> file;
    std::unique_ptr<std::uint8_t[]> output;
    std::uint32_t outputSize = 0;

    ExportResources() = default;
    ExportResources(const ExportResources&) = delete;
    ExportResources& operator=(const ExportResources&) = delete;
    ~ExportResources() {
        output.reset();
        copy.reset();
        file.reset();
        encoder.Unload();
    }

    // True when all `written` bytes of the output buffer were taken by the file. A count beyond
    // the buffer is the encoder's fault and is refused like a failed call: it would read past it.
    bool WriteOutput(std::uint32_t written) {
        return written <= outputSize && file->Write(output.get(), written);
    }
};

// The samples' low 16 bits, two's complement, without rounding or clamping. Never a null
// array, even for an empty clip.
std::unique_ptr<std::int16_t[]> SixteenBitCopy(const ClipSamples& clip) {
    const std::size_t count = clip.count > 0 ? static_cast<std::size_t>(clip.count) : 0;
    std::unique_ptr<std::int16_t[]> copy(new (std::nothrow) std::int16_t[count == 0 ? 1 : count]);
    if (copy) {
        for (std::size_t i = 0; i < count; ++i) {
            copy[i] = static_cast<std::int16_t>(
                static_cast<std::uint16_t>(static_cast<std::uint32_t>(clip.samples[i]) & 0xFFFFu));
        }
    }
    return copy;
}

}  // namespace

void SaveClipAsMp3(std::string_view defaultName, const ClipLookup& findClip) {
    FileNameBuffer fileName;
    SetDefaultName(fileName, defaultName);
    if (!AskSavePath(fileName)) {
        return;
    }
    const std::optional<ClipSamples> clip = findClip();
    if (!clip) {
        return;
    }
    const std::uint32_t count = clip->count > 0 ? static_cast<std::uint32_t>(clip->count) : 0;

    ExportResources held;
    held.copy = SixteenBitCopy(*clip);
    if (!held.copy) {
        return;
    }
    held.encoder = EncoderLibrary::Load();
    if (!held.encoder.IsLoaded() || !held.encoder.HasRequiredEntryPoints()) {
        return;
    }
    const EncoderEntryPoints& be = held.encoder.EntryPoints();
    const char* path = fileName.data();
    held.file.emplace(path);
    if (!held.file->IsOpen()) {
        return;
    }

    BE_CONFIG settings = MakeExportSettings();
    std::uint32_t chunkSize = 0;
    std::uint32_t outputSize = 0;
    HBE_STREAM stream = 0;
    if (be.beInitStream(&settings, &chunkSize, &outputSize, &stream) != BE_ERR_SUCCESSFUL) {
        held.file.reset();  // the file first, then the copy and the library
        return;
    }
    // Without a positive chunk size the loop could make no progress: a failed stream.
    held.output.reset(new (std::nothrow) std::uint8_t[outputSize == 0 ? 1 : outputSize]);
    held.outputSize = outputSize;
    if (chunkSize == 0 || !held.output) {
        be.beCloseStream(stream);
        return;
    }

    std::uint32_t done = 0;
    std::uint32_t written = 0;
    do {
        const std::uint32_t chunk = count - done < chunkSize ? count - done : chunkSize;
        if (be.beEncodeChunk(stream, chunk, held.copy.get() + done, held.output.get(), &written) !=
                BE_ERR_SUCCESSFUL ||
            !held.WriteOutput(written)) {
            be.beCloseStream(stream);
            return;
        }
        done += chunk;
    } while (done != count);

    if (be.beDeinitStream(stream, held.output.get(), &written) != BE_ERR_SUCCESSFUL ||
        (written != 0 && !held.WriteOutput(written))) {
        be.beCloseStream(stream);
        return;
    }

    be.beCloseStream(stream);
    held.output.reset();
    held.copy.reset();
    // The last bytes may fail only at the flush or the close (a full disk): then the file is
    // taken back, and no tag would describe a stream it does not hold.
    if (!held.file->Finish()) {
        return;
    }
    // The tag writers work on the closed file.
    if (be.beWriteInfoTag != nullptr) {
        be.beWriteInfoTag(stream, path);
    } else {
        be.beWriteVBRHeader(path);
    }
    held.encoder.Unload();
}

}  // namespace tavrel
