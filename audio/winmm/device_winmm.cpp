// The Windows wave devices: the wave-input and wave-output API on the wave mapper, without
// callbacks. The driver fills or plays the engine's one buffer on its own; the engine learns
// how far it got from the byte position.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <mmsystem.h>

#include <array>
#include <string>

#include "device.h"

namespace tavrel {
namespace {

WAVEFORMATEX ToWaveFormatEx(const WaveFormat& format) {
    WAVEFORMATEX result{};
    result.wFormatTag = format.wFormatTag;
    result.nChannels = format.nChannels;
    result.nSamplesPerSec = format.nSamplesPerSec;
    result.nAvgBytesPerSec = format.nAvgBytesPerSec;
    result.nBlockAlign = format.nBlockAlign;
    result.wBitsPerSample = format.wBitsPerSample;
    result.cbSize = format.cbSize;
    return result;
}

DevicePosition ToPosition(const MMTIME& time) {
    DevicePosition position;
    position.inBytes = time.wType == TIME_BYTES;
    position.bytes = position.inBytes ? time.u.cb : 0;
    return position;
}

MMTIME BytePositionRequest() {
    MMTIME time{};
    time.wType = TIME_BYTES;
    return time;
}

// The texts the platform gives for a code, read into a 512-byte buffer; a code the platform
// has no text for still gets one that names it.
template <typename GetText>
std::string ErrorText(GetText getText, DeviceResult code, const char* role) {
    std::array<char, 512> text{};
    if (getText(code, text.data(), static_cast<UINT>(text.size())) != MMSYSERR_NOERROR ||
        text[0] == '\0') {
        return std::string("Unknown wave ") + role + " error " + std::to_string(code) + ".";
    }
    text.back() = '\0';
    return text.data();
}

class WinmmInput final : public InputDevice {
  public:
    WinmmInput() = default;
    WinmmInput(const WinmmInput&) = delete;
    WinmmInput& operator=(const WinmmInput&) = delete;

    // A device dropped while open must not leave the driver writing into a freed buffer.
    ~WinmmInput() override {
        if (handle_ == nullptr) {
            return;
        }
        waveInReset(handle_);
        if ((header_.dwFlags & WHDR_PREPARED) != 0) {
            waveInUnprepareHeader(handle_, &header_, sizeof(header_));
        }
        waveInClose(handle_);
    }

    DeviceResult Open(const WaveFormat& format) override {
        if (handle_ != nullptr) {
            return MMSYSERR_ALLOCATED;
        }
        WAVEFORMATEX platformFormat = ToWaveFormatEx(format);
        HWAVEIN handle = nullptr;
        const MMRESULT result =
            waveInOpen(&handle, WAVE_MAPPER, &platformFormat, 0, 0, CALLBACK_NULL);
        if (result == MMSYSERR_NOERROR) {
            handle_ = handle;
        }
        return result;
    }

    DeviceResult Prepare(std::uint8_t* data, std::uint32_t length) override {
        header_.lpData = reinterpret_cast<LPSTR>(data);
        header_.dwBufferLength = length;
        return waveInPrepareHeader(handle_, &header_, sizeof(header_));
    }

    DeviceResult AddBuffer() override {
        return waveInAddBuffer(handle_, &header_, sizeof(header_));
    }

    DeviceResult Start() override { return waveInStart(handle_); }

    DeviceResult GetPosition(DevicePosition& position) override {
        MMTIME time = BytePositionRequest();
        const MMRESULT result = waveInGetPosition(handle_, &time, sizeof(time));
        if (result == MMSYSERR_NOERROR) {
            position = ToPosition(time);
        }
        return result;
    }

    DeviceResult Reset() override { return waveInReset(handle_); }

    DeviceResult Unprepare() override {
        return waveInUnprepareHeader(handle_, &header_, sizeof(header_));
    }

    DeviceResult Close() override {
        const MMRESULT result = waveInClose(handle_);
        if (result == MMSYSERR_NOERROR) {
            handle_ = nullptr;
        }
        return result;
    }

  private:
    HWAVEIN handle_ = nullptr;
    WAVEHDR header_{};  // Its address is handed to the driver: the object never moves.
};

class WinmmOutput final : public OutputDevice {
  public:
    WinmmOutput() = default;
    WinmmOutput(const WinmmOutput&) = delete;
    WinmmOutput& operator=(const WinmmOutput&) = delete;

    ~WinmmOutput() override {
        if (handle_ == nullptr) {
            return;
        }
        waveOutReset(handle_);
        if ((header_.dwFlags & WHDR_PREPARED) != 0) {
            waveOutUnprepareHeader(handle_, &header_, sizeof(header_));
        }
        waveOutClose(handle_);
    }

    DeviceResult Open(const WaveFormat& format) override {
        if (handle_ != nullptr) {
            return MMSYSERR_ALLOCATED;
        }
        WAVEFORMATEX platformFormat = ToWaveFormatEx(format);
        HWAVEOUT handle = nullptr;
        const MMRESULT result =
            waveOutOpen(&handle, WAVE_MAPPER, &platformFormat, 0, 0, CALLBACK_NULL);
        if (result == MMSYSERR_NOERROR) {
            handle_ = handle;
        }
        return result;
    }

    // The API takes a writable pointer; playback only reads it.
    DeviceResult Prepare(const std::uint8_t* data, std::uint32_t length) override {
        header_.lpData = const_cast<LPSTR>(reinterpret_cast<const char*>(data));
        header_.dwBufferLength = length;
        return waveOutPrepareHeader(handle_, &header_, sizeof(header_));
    }

    DeviceResult Write() override { return waveOutWrite(handle_, &header_, sizeof(header_)); }

    DeviceResult Pause() override { return waveOutPause(handle_); }

    DeviceResult Restart() override { return waveOutRestart(handle_); }

    DeviceResult GetPosition(DevicePosition& position) override {
        MMTIME time = BytePositionRequest();
        const MMRESULT result = waveOutGetPosition(handle_, &time, sizeof(time));
        if (result == MMSYSERR_NOERROR) {
            position = ToPosition(time);
        }
        return result;
    }

    DeviceResult Reset() override { return waveOutReset(handle_); }

    DeviceResult Unprepare() override {
        return waveOutUnprepareHeader(handle_, &header_, sizeof(header_));
    }

    DeviceResult Close() override {
        const MMRESULT result = waveOutClose(handle_);
        if (result == MMSYSERR_NOERROR) {
            handle_ = nullptr;
        }
        return result;
    }

  private:
    HWAVEOUT handle_ = nullptr;
    WAVEHDR header_{};
};

class WinmmFactory final : public DeviceFactory {
  public:
    std::unique_ptr<InputDevice> CreateInput() override { return std::make_unique<WinmmInput>(); }
    std::unique_ptr<OutputDevice> CreateOutput() override {
        return std::make_unique<WinmmOutput>();
    }
    std::string InputErrorText(DeviceResult code) override {
        return ErrorText(waveInGetErrorTextA, code, "input");
    }
    std::string OutputErrorText(DeviceResult code) override {
        return ErrorText(waveOutGetErrorTextA, code, "output");
    }
};

}  // namespace

std::shared_ptr<DeviceFactory> MakePlatformDeviceFactory() {
    return std::make_shared<WinmmFactory>();
}

}  // namespace tavrel
