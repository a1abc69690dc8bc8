// WaveAudio: one PCM format, one sample buffer, the default wave input and output devices,
// and the text of the last error. Operations return bool and leave their reason in the
// error text; nothing throws and nothing runs between calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device.h"
#include "owned_array.h"
#include "wave_format.h"

namespace tavrel {

// The engine's byte arrays: a large one mapped on its own (owned_array.h), released as soon as
// it is replaced.
using ByteArray = OwnedArray<std::uint8_t>;

// A transfer buffer and its bookkeeping, owned by the engine; the device only borrows the bytes.
class ChunkFile;
struct ChunkInfo;

struct WaveHeader {
    ByteArray data;
    std::uint32_t bufferLength = 0;
    // Bytes per frame of the format the device was opened with (0 below one byte): a device
    // counts whole frames only, so its position stops at the last whole frame of the buffer.
    std::uint32_t frameBytes = 0;
};

// Where a device's position stops for a buffer: its length rounded down to whole frames.
inline std::uint32_t TransferEnd(const WaveHeader& header) {
    return header.frameBytes > 1 ? header.bufferLength - header.bufferLength % header.frameBytes
                                 : header.bufferLength;
}

inline constexpr std::uint32_t kPositionError = 0xFFFFFFFFu;

class WaveAudio final {
  public:
    WaveAudio(std::uint16_t channels, std::uint32_t samplesPerSec, std::uint16_t bitsPerSample);
    // The same, with devices from the given factory instead of the current one.
    WaveAudio(std::uint16_t channels, std::uint32_t samplesPerSec, std::uint16_t bitsPerSample,
              std::shared_ptr<DeviceFactory> devices);
    ~WaveAudio();
    WaveAudio(const WaveAudio&) = delete;
    WaveAudio& operator=(const WaveAudio&) = delete;

    // Core
    bool Reset();
    bool SetFormat(std::uint16_t channels, std::uint32_t samplesPerSec,
                   std::uint16_t bitsPerSample);
    bool CheckFormat(std::int32_t channels, std::int32_t samplesPerSec, std::int32_t bitsPerSample);
    bool IsRecording();
    bool IsPlaying();
    bool IsPaused() const;
    int GetSampleCount() const;
    int GetBufferSize() const { return m_nBufferSize; }
    std::uint16_t GetChannels() const { return m_format.nChannels; }
    std::uint32_t GetSamplesPerSec() const { return m_format.nSamplesPerSec; }
    std::uint16_t GetBitsPerSample() const { return m_format.wBitsPerSample; }
    const std::uint8_t* GetBuffer() const { return m_pBuffer.get(); }
    const WaveFormat& GetFormat() const { return m_format; }
    std::string GetErrorText() const { return m_strError; }
    void ClearError() { m_strError.clear(); }
    void SetError(std::uint32_t code, int source);

    // Capture and playback
    bool StartRecording(double seconds);
    bool StopRecording();
    int GetSamples(std::int32_t* destination, int count) const;
    bool Play();
    bool Pause();
    bool Resume();
    bool StopPlaying();

    // Sample fitting
    void SetSamples(const std::int32_t* source, int count);

    // Files
    bool LoadWave(const std::string& path);
    bool SaveWave(const std::string& path, bool muLaw);
    bool LoadRaw(const std::string& path);
    bool SaveRaw(const std::string& path);
    int CopyBytes(std::uint8_t* destination, int count) const;
    void SetBytes(const std::uint8_t* source, int count);

  private:
    bool OpenInput();
    bool CloseInput();
    bool PollRecording();
    std::uint32_t GetInputPosition();
    bool OpenOutput();
    bool CloseOutput();
    bool PollPlaying();
    std::uint32_t GetOutputPosition();
    bool MuLawToPcm16();
    // LoadWave's two readers (wave_files.cpp), each saying what its failure leaves behind.
    bool ReadWaveFormat(ChunkFile& file, const ChunkInfo& riff);
    bool ReadWaveData(std::unique_ptr<ChunkFile> file, const ChunkInfo& riff,
                      const WaveFormat& previous);
    // The device's byte position, or kPositionError with the reason in the error text.
    template <typename Device>
    std::uint32_t QueryPosition(Device& device, int source);
    // Replaces the sample buffer with `size` bytes (contents uninitialised); false when the
    // memory cannot be had, leaving an empty buffer.
    bool ReplaceBuffer(std::int32_t size);

    WaveFormat m_format;
    WaveHeader m_inHeader;
    WaveHeader m_outHeader;
    std::unique_ptr<InputDevice> m_hWaveIn;
    std::unique_ptr<OutputDevice> m_hWaveOut;
    bool m_bRecording = false;
    bool m_bPlaying = false;
    bool m_bPaused = false;
    bool m_bInOpen = false;
    bool m_bOutOpen = false;
    // m_nBufferSize bytes.
    ByteArray m_pBuffer;
    std::int32_t m_nBufferSize = 0;
    std::string m_strError;
    std::shared_ptr<DeviceFactory> m_devices;
};

// Rounds halves away from zero.
std::int32_t RoundToInt(double value);

}  // namespace tavrel
