// CRecord: the recording component. It owns one audio engine and the store of named clips,
// and turns the client's commands into engine operations. Every command returns S_OK; a
// command that does not fit the current state is ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com_platform.h"
#include "wave_audio.h"

namespace tavrel {

// One named recording: mono 16-bit PCM values at 32000 Hz, one per element.
struct Clip {
    std::string key;
    std::unique_ptr<std::int32_t[]> samples;
    std::int32_t count = 0;
};

class CRecord {
  public:
    CRecord();
    ~CRecord();
    CRecord(const CRecord&) = delete;
    CRecord& operator=(const CRecord&) = delete;

    HRESULT StartRecord(BSTR key);
    HRESULT StopRecord();
    HRESULT SaveRecord(BSTR defaultFilename);
    HRESULT PlayRecord(BSTR key);
    HRESULT PausePlay();
    HRESULT StopPlay();
    HRESULT ResumePlay();

    // The stored clip of that key, or null. The store keeps ownership.
    Clip* FindClip(const std::string& key) const;

    // For the export and for tests.
    const std::string& LastKey() const { return m_strLastKey; }
    const std::string& CurrentKey() const { return m_strCurrentKey; }
    const std::vector<std::unique_ptr<Clip>>& Clips() const { return m_clips; }
    WaveAudio& Engine() { return *m_pWave; }

  protected:
    // True when the engine records, plays or is paused (asked in that order, stopping at the
    // first yes). The first two queries end a capture or playback that has run to its end.
    bool EngineBusy();

    std::unique_ptr<WaveAudio> m_pWave;
    double m_dMaxSeconds;
    std::string m_strCurrentKey;
    std::string m_strLastKey;
    std::vector<std::unique_ptr<Clip>> m_clips;

  private:
    // A capture waiting for StopRecord is kept here when a playback is about to replace the
    // engine's sample buffer, so that StopRecord still stores what was recorded.
    std::vector<std::int32_t> m_waitingCapture;
    bool m_bCaptureKeptAside = false;

    void KeepWaitingCaptureAside();
    void DropWaitingCapture();
};

}  // namespace tavrel
