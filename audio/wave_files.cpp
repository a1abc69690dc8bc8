// WAVE (PCM or mu-law) and raw byte files of the sample buffer.
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "byte_buffer.h"
#include "chunk_file.h"
#include "error_texts.h"
#include "mulaw.h"
#include "regular_file.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

constexpr std::uint32_t kWave = FourCC('W', 'A', 'V', 'E');
// Chunk names are four characters long, so the shorter one is filled up with a blank that must
// match as well.
constexpr std::uint32_t kFmt = FourCC('f', 'm', 't', ' ');
constexpr std::uint32_t kData = FourCC('d', 'a', 't', 'a');
// The sample buffer's size is a signed 32-bit count.
constexpr std::size_t kMaxBufferSize =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// Describes the encoded file without touching the sample buffer's own format: 16-bit mono at 8000
// samples per second becomes 1 byte per frame and 8000 bytes per second instead of 16000.
WaveFormat MuLawRecord(const WaveFormat& pcm) {
    WaveFormat format;
    format.wFormatTag = kFormatMuLaw;
    format.nChannels = pcm.nChannels;
    format.nSamplesPerSec = pcm.nSamplesPerSec;
    format.wBitsPerSample = 8;
    DeriveBlockFields(format);
    format.cbSize = 0;
    return format;
}

// Closes the file on every return unless released.
struct FileCloser {
    // Null means released: the owner sets it so before closing the file itself, which prevents a
    // second close.
    ChunkFile* file;
    ~FileCloser() {
        if (file != nullptr) {
            file->Close();
        }
    }
};

}  // namespace

bool WaveAudio::LoadWave(const std::string& path) {
    auto file = ChunkFilesSeam().Current()->OpenForRead(path);
    if (!file) {
        SetError(kErrFileOpen, kSourceEngine);
        return false;
    }
    FileCloser closer{file.get()};

    ChunkInfo riff;
    riff.formType = kWave;
    if (!file->DescendRiff(riff)) {
        SetError(kErrChunkRead, kSourceEngine);
        return false;
    }
    const WaveFormat previous = m_format;
    if (!ReadWaveFormat(*file, riff)) {
        return false;
    }
    closer.file = nullptr;
    return ReadWaveData(std::move(file), riff, previous);
}

// The format chunk into the format. A failure to find the chunk leaves the format as it was; a
// chunk shorter than it says leaves the fields it gave.
bool WaveAudio::ReadWaveFormat(ChunkFile& file, const ChunkInfo& riff) {
    ChunkInfo fmt;
    fmt.id = kFmt;
    if (!file.DescendChunk(fmt, riff)) {
        SetError(kErrChunkRead, kSourceEngine);
        return false;
    }
    // Only the record's 18 bytes are taken; a longer format chunk's extra bytes are skipped.
    const std::uint32_t wanted =
        fmt.size < kFormatRecordSize ? fmt.size : static_cast<std::uint32_t>(kFormatRecordSize);
    std::uint8_t image[kFormatRecordSize] = {};
    const std::int64_t got = file.Read(image, wanted);
    // The chunk's bytes go into the record from its first byte: a field a short chunk does not
    // give keeps its former value. No extra format bytes are kept, so none are announced.
    if (got > 0) {
        FormatFromBytes(m_format, image, static_cast<std::size_t>(got));
    }
    m_format.cbSize = 0;
    if (got != static_cast<std::int64_t>(wanted)) {
        SetError(kErrChunkRead, kSourceEngine);
        return false;
    }
    file.Ascend(fmt);
    return true;
}

// The data chunk into the sample buffer, the file closed on every return. A chunk missing,
// empty or larger than the file (or than the buffer may be) leaves the buffer as it was and
// keeps the new format, except that mu-law too large to expand restores the former format; a
// short read leaves the bytes read as the buffer; a failed mu-law expansion restores the former
// buffer and format.
bool WaveAudio::ReadWaveData(std::unique_ptr<ChunkFile> file, const ChunkInfo& riff,
                             const WaveFormat& previous) {
    FileCloser closer{file.get()};
    ChunkInfo data;
    data.id = kData;
    if (!file->DescendChunk(data, riff)) {
        SetError(kErrChunkRead, kSourceEngine);
        return false;
    }
    // A declared size the file cannot hold is refused before anything is allocated.
    if (data.size == 0 || data.size > file->BytesLeft() || data.size > kMaxBufferSize) {
        SetError(kErrDataRead, kSourceEngine);
        return false;
    }
    // Mu-law doubles in size: what cannot be held expanded is refused before the sample
    // buffer or the format change.
    const bool muLaw = m_format.wFormatTag == kFormatMuLaw;
    if (muLaw && data.size > kMaxBufferSize / 2) {
        m_format = previous;
        SetError(kErrDataRead, kSourceEngine);
        return false;
    }
    const auto size = static_cast<std::int32_t>(data.size);
    auto bytes = AllocateBytes(data.size);
    if (!bytes) {
        SetError(kErrDataRead, kSourceEngine);
        return false;
    }
    const std::int64_t read = file->Read(bytes.get(), data.size);
    auto previousBuffer = std::move(m_pBuffer);
    const std::int32_t previousSize = m_nBufferSize;
    m_pBuffer = std::move(bytes);
    m_nBufferSize = size;
    if (read != size) {
        SetError(kErrDataRead, kSourceEngine);
        return false;
    }
    closer.file = nullptr;
    file->Close();

    if (muLaw && !MuLawToPcm16()) {
        m_pBuffer = std::move(previousBuffer);
        m_nBufferSize = previousSize;
        m_format = previous;
        SetError(kErrDataRead, kSourceEngine);
        return false;
    }
    return true;
}

// Expands the sample buffer's mu-law bytes to 16-bit PCM; false, with nothing changed, when
// the expanded buffer cannot be had.
bool WaveAudio::MuLawToPcm16() {
    const std::size_t n = static_cast<std::size_t>(m_nBufferSize);
    // Also keeps the casts below in range: `n` as an int and the doubled size as a signed 32-bit
    // value.
    if (n > kMaxBufferSize / 2) {
        return false;
    }
    auto expanded = AllocateBytes(2 * n);
    if (!expanded) {
        return false;
    }
    // Each byte becomes two, so 8000 bytes turn into 16000. The target is separate memory, and the
    // mu-law bytes are released only by the move that follows.
    MuLawToPcm16Le(expanded.get(), m_pBuffer.get(), static_cast<int>(n));
    m_pBuffer = std::move(expanded);
    m_nBufferSize = static_cast<std::int32_t>(2 * n);
    m_format.wFormatTag = kFormatPcm;
    m_format.wBitsPerSample = 16;
    // Comes after the new width is set, since the derived fields depend on it.
    DeriveBlockFields(m_format);
    return true;
}

bool WaveAudio::SaveWave(const std::string& path, bool muLaw) {
    // Only 16-bit samples can be encoded. Checked before the file is created, so a refused save
    // leaves an existing file alone.
    if (muLaw && m_format.wBitsPerSample != 16) {
        SetError(kErrFormatMismatch, kSourceEngine);
        return false;
    }
    auto file = ChunkFilesSeam().Current()->Create(path);
    if (!file) {
        SetError(kErrFileOpen, kSourceEngine);
        return false;
    }
    FileCloser closer{file.get()};
    // Returns false so that each failing step can report and leave in one statement.
    const auto chunkWriteFailed = [this] {
        SetError(kErrChunkWrite, kSourceEngine);
        return false;
    };

    ChunkInfo riff;
    riff.formType = kWave;
    if (!file->CreateChunk(riff, true)) {
        return chunkWriteFailed();
    }
    ChunkInfo fmt;
    fmt.id = kFmt;
    fmt.size = kFormatRecordSize;
    if (!file->CreateChunk(fmt, false)) {
        return chunkWriteFailed();
    }
    // The record must describe the bytes written below, so a mu-law save stores the derived one
    // and m_format stays as it is.
    const FormatBytes image = FormatToBytes(muLaw ? MuLawRecord(m_format) : m_format);
    if (file->Write(image.data(), static_cast<std::uint32_t>(image.size())) !=
        static_cast<std::int64_t>(image.size())) {
        return chunkWriteFailed();
    }
    if (!file->Ascend(fmt)) {
        return chunkWriteFailed();
    }
    ChunkInfo data;
    data.id = kData;
    data.size = static_cast<std::uint32_t>(m_nBufferSize);
    if (!file->CreateChunk(data, false)) {
        return chunkWriteFailed();
    }

    // For an empty buffer both counts stay 0, so no write is made and the save still succeeds with
    // an empty data chunk.
    std::int64_t expected = m_nBufferSize;
    std::int64_t written = 0;
    if (muLaw) {
        // One byte is written per 16-bit sample: 16000 bytes become 8000, and an odd last byte is
        // left out.
        const std::size_t n = static_cast<std::size_t>(m_nBufferSize / 2);
        std::vector<std::uint8_t> encoded(n);
        Pcm16LeToMuLaw(encoded.data(), m_pBuffer.get(), static_cast<int>(n));
        expected = static_cast<std::int64_t>(n);
        if (n > 0) {
            written = file->Write(encoded.data(), static_cast<std::uint32_t>(n));
        }
    } else if (m_nBufferSize > 0) {
        written = file->Write(m_pBuffer.get(), static_cast<std::uint32_t>(m_nBufferSize));
    }
    if (written != expected) {
        SetError(kErrDataWrite, kSourceEngine);
        return false;
    }
    // Chunks are left from the inside out: the data chunk first, then the RIFF chunk around it.
    if (!file->Ascend(data) || !file->Ascend(riff)) {
        return chunkWriteFailed();
    }
    // Closed here and not by the closer, whose destructor has no way to report a failed close.
    closer.file = nullptr;
    if (!file->Close()) {
        SetError(kErrFileClose, kSourceEngine);
        return false;
    }
    return true;
}

bool WaveAudio::LoadRaw(const std::string& path) {
    std::uint64_t fileSize = 0;
    std::FILE* file = OpenRegularFileForRead(path, fileSize);
    if (file == nullptr) {
        SetError(kErrFileOpen, kSourceEngine);
        return false;
    }
    // More than the sample buffer can hold is refused rather than cut.
    if (fileSize > kMaxBufferSize) {
        std::fclose(file);
        SetError(kErrDataRead, kSourceEngine);
        return false;
    }
    std::vector<std::uint8_t> bytes;
    // The size found at opening only saves reallocations; the loop reads to the actual end, as the
    // file may change meanwhile.
    bytes.reserve(static_cast<std::size_t>(fileSize));
    std::uint8_t block[65536];
    bool failed = false;
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, file);
        // Appended before the length is tested, so the last, partly filled block is kept. A file
        // of 150000 bytes arrives as 65536, 65536 and 18928.
        bytes.insert(bytes.end(), block, block + got);
        if (got < sizeof block) {
            // A short count means either the end of the file or an error, and only the stream's
            // error flag tells them apart.
            failed = std::ferror(file) != 0;
            break;
        }
        // Testing after full blocks is enough: the most they can reach within the limit is
        // 2147418112 bytes, and a short block adds at most 65535, which gives exactly 2147483647.
        if (bytes.size() > kMaxBufferSize) {
            failed = true;  // grew while being read
            break;
        }
    }
    std::fclose(file);
    // A read error is no end of file: the sample buffer stays as it was.
    if (failed) {
        SetError(kErrDataRead, kSourceEngine);
        return false;
    }
    // The format is not touched, so the bytes are taken as samples of the current one.
    SetBytes(bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

bool WaveAudio::SaveRaw(const std::string& path) {
    std::FILE* file = CreateRegularFile(path);
    if (file == nullptr) {
        SetError(kErrFileOpen, kSourceEngine);
        return false;
    }
    const auto size = static_cast<std::size_t>(m_nBufferSize > 0 ? m_nBufferSize : 0);
    // A short write or a failing flush (a full disk, a file size limit) loses data.
    bool written = size == 0 || std::fwrite(m_pBuffer.get(), 1, size, file) == size;
    written = std::fflush(file) == 0 && written;
    const bool closed = std::fclose(file) == 0;
    if (!written) {
        SetError(kErrDataWrite, kSourceEngine);
        return false;
    }
    if (!closed) {
        SetError(kErrFileClose, kSourceEngine);
        return false;
    }
    return true;
}

int WaveAudio::CopyBytes(std::uint8_t* destination, int count) const {
    // The smaller of the two counts: with 100 bytes held, asking for 40 copies 40 and asking for
    // 500 copies 100. An empty buffer gives 0 and its pointer is not used.
    const int n = count < m_nBufferSize ? count : m_nBufferSize;
    if (n <= 0 || destination == nullptr) {
        return 0;
    }
    std::memcpy(destination, m_pBuffer.get(), static_cast<std::size_t>(n));
    return n;
}

void WaveAudio::SetBytes(const std::uint8_t* source, int count) {
    const int n = source != nullptr && count > 0 ? count : 0;
    // The source may be the sample buffer itself (GetBuffer): copied before that buffer goes.
    ByteArray bytes = AllocateBytes(static_cast<std::size_t>(n));
    if (bytes && n > 0) {
        std::memcpy(bytes.get(), source, static_cast<std::size_t>(n));
    }
    m_pBuffer = std::move(bytes);
    m_nBufferSize = m_pBuffer ? n : 0;
}

}  // namespace tavrel
