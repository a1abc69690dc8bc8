// Capture from the default input device into one buffer, found finished by polling.
#include <cmath>
#include <cstring>
#include <limits>

#include "byte_buffer.h"
#include "error_texts.h"
#include "sample_kernels.h"
#include "wave_audio.h"

namespace tavrel {
namespace {

// The capture length for a duration, or false when it gives no usable length.
bool CaptureLength(std::uint32_t bytesPerSec, double seconds, std::uint32_t& length) {
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        return false;
    }
    // A part of a byte is dropped: 16000 bytes per second for 0.5 seconds gives 8000 bytes.
    const double bytes = std::trunc(static_cast<double>(bytesPerSec) * seconds);
    // Compared as doubles before the cast, since converting a double out of range is undefined.
    // The limit is the signed 32-bit one because StopRecording passes the length on as such; at
    // 176400 bytes per second it is reached after about 12173 seconds.
    if (!(bytes <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))) {
        return false;
    }
    length = static_cast<std::uint32_t>(bytes);
    return true;
}

}  // namespace

bool WaveAudio::OpenInput() {
    if (m_bInOpen) {
        return true;
    }
    // The device stays local until it has opened, so a failed open leaves the members as they
    // were.
    auto device = m_devices->CreateInput();
    const DeviceResult result = device->Open(m_format);
    if (result != kDeviceOk) {
        SetError(result, kSourceInput);
        return false;
    }
    m_hWaveIn = std::move(device);
    m_inHeader.frameBytes = m_format.nBlockAlign;
    m_bInOpen = true;
    return true;
}

bool WaveAudio::StartRecording(double seconds) {
    std::uint32_t length = 0;
    if (!CaptureLength(m_format.nAvgBytesPerSec, seconds, length)) {
        SetError(kErrUnspecified, kSourceEngine);
        return false;
    }
    if (!PollRecording()) {
        return false;
    }
    if (m_bRecording) {
        SetError(kErrDeviceInUse, kSourceEngine);
        return false;
    }
    if (!OpenInput()) {
        return false;
    }
    m_inHeader.data.reset();
    m_inHeader.bufferLength = 0;
    // Zeroed by the allocator: new memory comes zeroed from the system, so no page is touched
    // now (clearing it here would fault in every page at once; the capture reaches them in
    // their time).
    auto buffer = AllocateZeroedBytes(length);
    if (!buffer) {
        SetError(kErrUnspecified, kSourceEngine);
        return false;
    }
    m_inHeader.data = std::move(buffer);
    m_inHeader.bufferLength = length;

    DeviceResult result = m_hWaveIn->Prepare(m_inHeader.data.get(), m_inHeader.bufferLength);
    if (result != kDeviceOk) {
        SetError(result, kSourceInput);
        return false;
    }
    result = m_hWaveIn->AddBuffer();
    if (result == kDeviceOk) {
        result = m_hWaveIn->Start();
    }
    if (result != kDeviceOk) {
        // The device hands the buffer back, so that the next start may hand over a new one (a
        // device refuses a second buffer while it holds one). The first error is the one told.
        m_hWaveIn->Reset();
        m_hWaveIn->Unprepare();
        SetError(result, kSourceInput);
        return false;
    }
    m_bRecording = true;
    return true;
}

std::uint32_t WaveAudio::GetInputPosition() {
    if (!m_bRecording) {
        return 0;
    }
    return QueryPosition(*m_hWaveIn, kSourceInput);
}

// True says only that the position could be read or that nothing was running; whether a capture
// goes on is told by m_bRecording.
bool WaveAudio::PollRecording() {
    if (!m_bRecording) {
        return true;
    }
    const std::uint32_t position = GetInputPosition();
    if (position == kPositionError) {
        return false;
    }
    if (position < TransferEnd(m_inHeader)) {
        return true;
    }
    StopRecording();
    return true;
}

bool WaveAudio::StopRecording() {
    if (!m_bRecording) {
        return true;
    }
    const std::uint32_t position = GetInputPosition();
    if (position == kPositionError) {
        return false;
    }
    const std::uint32_t kept =
        position < m_inHeader.bufferLength ? position : m_inHeader.bufferLength;
    if (ReplaceBuffer(static_cast<std::int32_t>(kept))) {
        std::memcpy(m_pBuffer.get(), m_inHeader.data.get(), kept);
    }
    m_bRecording = false;

    DeviceResult result = m_hWaveIn->Reset();
    if (result == kDeviceOk) {
        result = m_hWaveIn->Unprepare();
    }
    if (result != kDeviceOk) {
        SetError(result, kSourceInput);
        return false;
    }
    // The capture buffer stays until the next StartRecording replaces it or Reset releases it.
    return CloseInput();
}

bool WaveAudio::CloseInput() {
    if (!m_bInOpen) {
        return true;
    }
    // StopRecording has already reset the device, but one left open by a failed start comes here
    // without that.
    DeviceResult result = m_hWaveIn->Reset();
    if (result == kDeviceOk) {
        result = m_hWaveIn->Close();
    }
    if (result != kDeviceOk) {
        SetError(result, kSourceInput);
        return false;
    }
    m_hWaveIn.reset();
    m_bInOpen = false;
    return true;
}

int WaveAudio::GetSamples(std::int32_t* destination, int count) const {
    const int available = GetSampleCount();
    const int n = available < count ? available : count;
    if (n <= 0 || destination == nullptr || !m_pBuffer) {
        return 0;
    }
    const std::uint8_t* bytes = m_pBuffer.get();
    switch (m_format.wBitsPerSample) {
        case 8:
            // Eight-bit samples are unsigned and are given as stored, 0 to 255 around a centre of
            // 128, the range SetSamples fits them to.
            for (int i = 0; i < n; ++i) {
                destination[i] = bytes[i];
            }
            return n;
        case 16:
            CurrentSampleKernels().widen16(bytes, static_cast<std::size_t>(n), destination);
            return n;
        // Other widths deliver nothing, even where GetSampleCount reports samples.
        default:
            return 0;
    }
}

}  // namespace tavrel
