// The six entry points of the project's encoder library over libmp3lame. Each call checks
// its arguments, never lets an exception out, and runs under one lock, so that streams may
// be used from several threads.
#include <lame/lame.h>

#include <mutex>
#include <new>

#include "be_config.h"
#include "stream_table.h"
#include "tag_file.h"

using tavrel::lame_enc::EncoderStream;
using tavrel::lame_enc::StreamTable;

namespace {

std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

// Destroyed when the library is unloaded, with any stream a caller left open.
StreamTable& Streams() {
    static StreamTable table;
    return table;
}

template <typename Body>
BE_ERR Guarded(Body body) noexcept {
    try {
        std::lock_guard<std::mutex> guard(TableLock());
        return body(Streams());
    } catch (const std::bad_alloc&) {
        return BE_ERR_NO_MORE_HANDLES;
    } catch (...) {
        return BE_ERR_ENCODER_FAILED;
    }
}

int AsInt(std::uint32_t value) {
    return static_cast<int>(value);
}

}  // namespace

// Declared through the function types, so that the definitions must match them.
extern "C" {
TAVREL_ENCODER_EXPORT BeInitStreamFn beInitStream;
TAVREL_ENCODER_EXPORT BeEncodeChunkFn beEncodeChunk;
TAVREL_ENCODER_EXPORT BeDeinitStreamFn beDeinitStream;
TAVREL_ENCODER_EXPORT BeCloseStreamFn beCloseStream;
TAVREL_ENCODER_EXPORT BeWriteVBRHeaderFn beWriteVBRHeader;
TAVREL_ENCODER_EXPORT BeWriteInfoTagFn beWriteInfoTag;
}

extern "C" BE_ERR TAVREL_ENCODER_CALL beInitStream(const BE_CONFIG* config,
                                                   std::uint32_t* chunkSamples,
                                                   std::uint32_t* outputBufferSize,
                                                   HBE_STREAM* stream) {
    if (chunkSamples == nullptr || outputBufferSize == nullptr || stream == nullptr) {
        return BE_ERR_NULL_ARGUMENT;
    }
    *chunkSamples = 0;
    *outputBufferSize = 0;
    *stream = 0;
    return Guarded([&](StreamTable& streams) {
        auto opened = std::make_unique<EncoderStream>();
        if (const BE_ERR result = SetUpEncoder(config, opened->setup);
            result != BE_ERR_SUCCESSFUL) {
            return result;
        }
        *chunkSamples = opened->setup.chunkValues;
        *outputBufferSize = opened->setup.outputBufferSize;
        *stream = streams.Add(std::move(opened));
        return BE_ERR_SUCCESSFUL;
    });
}

// `sampleCount` 16-bit values, interleaved left and right in the stereo modes.
extern "C" BE_ERR TAVREL_ENCODER_CALL beEncodeChunk(HBE_STREAM stream, std::uint32_t sampleCount,
                                                    const std::int16_t* samples,
                                                    std::uint8_t* output, std::uint32_t* written) {
    if (output == nullptr || written == nullptr) {
        return BE_ERR_NULL_ARGUMENT;
    }
    *written = 0;
    return Guarded([&](StreamTable& streams) {
        EncoderStream* open = streams.Find(stream);
        if (open == nullptr || open->flushed) {
            return BE_ERR_INVALID_HANDLE;
        }
        const auto& setup = open->setup;
        if (sampleCount > setup.chunkValues) {
            return BE_ERR_BUFFER_TOO_SMALL;
        }
        if (sampleCount % setup.channels != 0) {
            return BE_ERR_INVALID_FORMAT_PARAMETERS;
        }
        if (sampleCount == 0) {
            return BE_ERR_SUCCESSFUL;
        }
        if (samples == nullptr) {
            return BE_ERR_NULL_ARGUMENT;
        }
        const int frames = AsInt(sampleCount / setup.channels);
        const int size = AsInt(setup.outputBufferSize);
        const int encoded =
            setup.channels == 1
                ? lame_encode_buffer(setup.lame.get(), samples, samples, frames, output, size)
                // It reads the interleaved samples only; its interface just does not say so.
                : lame_encode_buffer_interleaved(setup.lame.get(), const_cast<short*>(samples),
                                                 frames, output, size);
        if (encoded < 0) {
            return BE_ERR_ENCODER_FAILED;
        }
        *written = static_cast<std::uint32_t>(encoded);
        return BE_ERR_SUCCESSFUL;
    });
}

extern "C" BE_ERR TAVREL_ENCODER_CALL beDeinitStream(HBE_STREAM stream, std::uint8_t* output,
                                                     std::uint32_t* written) {
    if (output == nullptr || written == nullptr) {
        return BE_ERR_NULL_ARGUMENT;
    }
    *written = 0;
    return Guarded([&](StreamTable& streams) {
        EncoderStream* open = streams.Find(stream);
        if (open == nullptr || open->flushed) {
            return BE_ERR_INVALID_HANDLE;
        }
        lame_global_flags* lame = open->setup.lame.get();
        const int flushed = lame_encode_flush(lame, output, AsInt(open->setup.outputBufferSize));
        if (flushed < 0) {
            return BE_ERR_ENCODER_FAILED;
        }
        if (open->setup.writesTag) {
            // Final now; without it beWriteInfoTag answers BE_ERR_NO_TAG, the sound is intact.
            const std::size_t size = lame_get_lametag_frame(lame, nullptr, 0);
            open->tagFrame.resize(size);
            if (size == 0 || lame_get_lametag_frame(lame, open->tagFrame.data(), size) != size) {
                open->tagFrame.clear();
            }
        }
        open->setup.lame.reset();
        open->flushed = true;
        *written = static_cast<std::uint32_t>(flushed);
        return BE_ERR_SUCCESSFUL;
    });
}

extern "C" BE_ERR TAVREL_ENCODER_CALL beCloseStream(HBE_STREAM stream) {
    return Guarded([&](StreamTable& streams) {
        return streams.Close(stream) ? BE_ERR_SUCCESSFUL : BE_ERR_INVALID_HANDLE;
    });
}

// Writes the tag frame of a flushed stream, closed or not, into the finished file.
extern "C" BE_ERR TAVREL_ENCODER_CALL beWriteInfoTag(HBE_STREAM stream, const char* mp3Path) {
    if (mp3Path == nullptr) {
        return BE_ERR_NULL_ARGUMENT;
    }
    return Guarded([&](StreamTable& streams) {
        const auto* tag = streams.FindTag(stream);
        if (tag == nullptr) {
            return streams.Issued(stream) ? BE_ERR_NO_TAG : BE_ERR_INVALID_HANDLE;
        }
        const BE_ERR result = tavrel::lame_enc::WriteTagFrame(mp3Path, *tag);
        if (result == BE_ERR_SUCCESSFUL) {
            streams.DropTag(stream);
        }
        return result;
    });
}

// The path alone: a Xing header counted from the file, in the frame reserved for the tag.
extern "C" BE_ERR TAVREL_ENCODER_CALL beWriteVBRHeader(const char* mp3Path) {
    if (mp3Path == nullptr) {
        return BE_ERR_NULL_ARGUMENT;
    }
    return Guarded(
        [&](StreamTable&) { return tavrel::lame_enc::WriteXingHeaderFromFile(mp3Path); });
}
