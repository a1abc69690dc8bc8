#include <array>

#include "byte_buffer.h"
#include "error_texts.h"
#include "wave_audio.h"

namespace tavrel {

const char* EngineErrorText(std::uint32_t code) {
    static constexpr std::array<const char*, 10> kTexts = {
        "No error.",
        "Wave format mismatch.",
        "Device required in use.",
        "MMTIME required time format not supported.",
        "File open error.",
        "File close error.",
        "File chunk read error.",
        "File data read error.",
        "File chunk write error.",
        "File data write error.",
    };
    return code < kTexts.size() ? kTexts[code] : "Unspecified error.";
}

WaveAudio::WaveAudio(std::uint16_t channels, std::uint32_t samplesPerSec,
                     std::uint16_t bitsPerSample)
    : WaveAudio(channels, samplesPerSec, bitsPerSample, DeviceFactorySeam().Current()) {}

WaveAudio::WaveAudio(std::uint16_t channels, std::uint32_t samplesPerSec,
                     std::uint16_t bitsPerSample, std::shared_ptr<DeviceFactory> devices)
    : m_devices(devices ? std::move(devices) : DeviceFactorySeam().Current()) {
    if (auto own = m_devices->ForOneEngine()) {
        m_devices = std::move(own);
    }
    SetFormat(channels, samplesPerSec, bitsPerSample);
}

WaveAudio::~WaveAudio() {
    Reset();
}

bool WaveAudio::Reset() {
    if (m_bRecording && !StopRecording()) {
        return false;
    }
    if (m_bPlaying && !StopPlaying()) {
        return false;
    }
    if (m_bInOpen && !CloseInput()) {
        return false;
    }
    if (m_bOutOpen && !CloseOutput()) {
        return false;
    }
    // The devices are closed: nothing borrows the arrays any more.
    m_pBuffer.reset();
    m_nBufferSize = 0;
    m_inHeader = WaveHeader{};
    m_outHeader = WaveHeader{};
    return true;
}

bool WaveAudio::SetFormat(std::uint16_t channels, std::uint32_t samplesPerSec,
                          std::uint16_t bitsPerSample) {
    if (!Reset()) {
        return false;
    }
    m_format.wFormatTag = kFormatPcm;
    m_format.nChannels = channels;
    m_format.nSamplesPerSec = samplesPerSec;
    m_format.wBitsPerSample = bitsPerSample;
    DeriveBlockFields(m_format);
    m_format.cbSize = 0;
    return true;
}

bool WaveAudio::CheckFormat(std::int32_t channels, std::int32_t samplesPerSec,
                            std::int32_t bitsPerSample) {
    if (m_format.wFormatTag == kFormatPcm && channels == m_format.nChannels &&
        static_cast<std::int64_t>(samplesPerSec) == m_format.nSamplesPerSec &&
        bitsPerSample == m_format.wBitsPerSample) {
        return true;
    }
    SetError(kErrFormatMismatch, kSourceEngine);
    return false;
}

bool WaveAudio::IsRecording() {
    PollRecording();
    return m_bRecording;
}

bool WaveAudio::IsPlaying() {
    PollPlaying();
    return m_bPlaying;
}

bool WaveAudio::IsPaused() const {
    return m_bPaused;
}

int WaveAudio::GetSampleCount() const {
    const int bytesPerSample = m_format.wBitsPerSample / 8;
    return bytesPerSample == 0 ? 0 : m_nBufferSize / bytesPerSample;
}

void WaveAudio::SetError(std::uint32_t code, int source) {
    switch (source) {
        case kSourceEngine:
            m_strError = EngineErrorText(code);
            break;
        case kSourceInput:
            m_strError = m_devices->InputErrorText(code);
            break;
        case kSourceOutput:
            m_strError = m_devices->OutputErrorText(code);
            break;
        default:
            break;
    }
}

template <typename Device>
std::uint32_t WaveAudio::QueryPosition(Device& device, int source) {
    DevicePosition position;
    const DeviceResult result = device.GetPosition(position);
    if (result != kDeviceOk) {
        SetError(result, source);
        return kPositionError;
    }
    if (!position.inBytes) {
        SetError(kErrTimeFormat, kSourceEngine);
        return kPositionError;
    }
    return position.bytes;
}
template std::uint32_t WaveAudio::QueryPosition(InputDevice&, int);
template std::uint32_t WaveAudio::QueryPosition(OutputDevice&, int);

bool WaveAudio::ReplaceBuffer(std::int32_t size) {
    m_pBuffer.reset();
    m_nBufferSize = 0;
    auto bytes = AllocateBytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!bytes) {
        return false;
    }
    m_pBuffer = std::move(bytes);
    m_nBufferSize = size > 0 ? size : 0;
    return true;
}

}  // namespace tavrel
