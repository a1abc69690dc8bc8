// Playback of a copy of the sample buffer on the default output device, found finished by polling.
#include <cstring>

#include "byte_buffer.h"
#include "error_texts.h"
#include "wave_audio.h"

namespace tavrel {

bool WaveAudio::OpenOutput() {
    if (m_bOutOpen) {
        return true;
    }
    // Kept local until opened, so m_hWaveOut and m_bOutOpen change together or not at all.
    auto device = m_devices->CreateOutput();
    const DeviceResult result = device->Open(m_format);
    if (result != kDeviceOk) {
        SetError(result, kSourceOutput);
        return false;
    }
    m_hWaveOut = std::move(device);
    m_outHeader.frameBytes = m_format.nBlockAlign;
    m_bOutOpen = true;
    return true;
}

bool WaveAudio::Play() {
    if (!PollPlaying()) {
        return false;
    }
    if (m_bPlaying) {
        SetError(kErrDeviceInUse, kSourceEngine);
        return false;
    }
    // A device left open by an earlier Play or stop may have been paused since: restarted, or
    // the new buffer would wait for a Resume that never comes.
    const bool reused = m_bOutOpen;
    if (!OpenOutput()) {
        return false;
    }
    if (reused) {
        if (const DeviceResult result = m_hWaveOut->Restart(); result != kDeviceOk) {
            SetError(result, kSourceOutput);
            return false;
        }
    }
    const auto length = static_cast<std::uint32_t>(m_nBufferSize);
    m_outHeader.data.reset();
    m_outHeader.bufferLength = 0;
    auto copy = AllocateBytes(length);
    if (!copy) {
        SetError(kErrUnspecified, kSourceEngine);
        return false;
    }
    if (length > 0) {
        std::memcpy(copy.get(), m_pBuffer.get(), length);
    }
    m_outHeader.data = std::move(copy);
    m_outHeader.bufferLength = length;

    DeviceResult result = m_hWaveOut->Prepare(m_outHeader.data.get(), m_outHeader.bufferLength);
    if (result == kDeviceOk) {
        result = m_hWaveOut->Write();
    }
    if (result != kDeviceOk) {
        SetError(result, kSourceOutput);
        return false;
    }
    m_bPlaying = true;
    m_bPaused = false;
    return true;
}

bool WaveAudio::Pause() {
    // A pause implies an open device, since closing clears the flag, so this can be answered
    // before the check below. An open device that is not playing can be paused too.
    if (m_bPaused) {
        return true;
    }
    if (!m_bOutOpen) {
        // Nothing to pause: no device to ask.
        SetError(kErrUnspecified, kSourceEngine);
        return false;
    }
    const DeviceResult result = m_hWaveOut->Pause();
    if (result != kDeviceOk) {
        SetError(result, kSourceOutput);
        return false;
    }
    m_bPaused = true;
    return true;
}

bool WaveAudio::Resume() {
    if (!m_bPaused) {
        return true;
    }
    if (!m_bOutOpen) {
        // Paused without a device (it was closed under the pause): nothing to ask.
        SetError(kErrUnspecified, kSourceEngine);
        return false;
    }
    const DeviceResult result = m_hWaveOut->Restart();
    if (result != kDeviceOk) {
        SetError(result, kSourceOutput);
        return false;
    }
    m_bPaused = false;
    return true;
}

std::uint32_t WaveAudio::GetOutputPosition() {
    if (!m_bPlaying) {
        return 0;
    }
    return QueryPosition(*m_hWaveOut, kSourceOutput);
}

// False means the position could not be read. After true, m_bPlaying tells whether playback goes
// on; if the stop below fails while resetting or unpreparing, the flag stays set and the next poll
// tries again.
bool WaveAudio::PollPlaying() {
    if (!m_bPlaying) {
        return true;
    }
    const std::uint32_t position = GetOutputPosition();
    if (position == kPositionError) {
        return false;
    }
    if (position < TransferEnd(m_outHeader)) {
        return true;
    }
    StopPlaying();
    return true;
}

bool WaveAudio::StopPlaying() {
    if (!m_bPlaying) {
        return true;
    }
    // The block is taken back from the device before the close. The flags are cleared only after
    // both steps succeed, so a failed stop can be repeated.
    DeviceResult result = m_hWaveOut->Reset();
    if (result == kDeviceOk) {
        result = m_hWaveOut->Unprepare();
    }
    if (result != kDeviceOk) {
        SetError(result, kSourceOutput);
        return false;
    }
    m_bPlaying = false;
    m_bPaused = false;
    return CloseOutput();
}

bool WaveAudio::CloseOutput() {
    if (!m_bOutOpen) {
        return true;
    }
    const DeviceResult result = m_hWaveOut->Close();
    // On failure the device and m_bOutOpen are kept, so a later call can try the close again.
    if (result != kDeviceOk) {
        SetError(result, kSourceOutput);
        return false;
    }
    m_hWaveOut.reset();
    m_bOutOpen = false;
    m_bPaused = false;  // a pause belongs to the device just closed
    return true;
}

}  // namespace tavrel
