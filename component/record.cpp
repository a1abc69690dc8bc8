#include "record.h"

#include <memory>
#include <new>

#include "key_conversion.h"
#include "save_record.h"

namespace tavrel {
namespace {

// Commands report nothing: a failed allocation ends the command, leaving the store as it was.
template <typename Command>
HRESULT Quietly(Command command) noexcept {
    try {
        command();
    } catch (...) {
    }
    return S_OK;
}

}  // namespace

CRecord::CRecord() : m_pWave(std::make_unique<WaveAudio>(1, 32000, 16)), m_dMaxSeconds(30.0) {}

CRecord::~CRecord() {
    m_pWave->StopRecording();
    m_pWave->StopPlaying();
    m_clips.clear();
    m_pWave.reset();
}

Clip* CRecord::FindClip(const std::string& key) const {
    for (const auto& clip : m_clips) {
        if (clip->key == key) {
            return clip.get();
        }
    }
    return nullptr;
}

bool CRecord::EngineBusy() {
    return m_pWave->IsRecording() || m_pWave->IsPlaying() || m_pWave->IsPaused();
}

HRESULT STDMETHODCALLTYPE CRecord::StartRecord(BSTR key) {
    return Quietly([&] {
        if (EngineBusy()) {
            return;
        }
        m_strCurrentKey = NarrowFromBstr(key);
        // Whatever waited for StopRecord is discarded by the new start (or by the empty key).
        DropWaitingCapture();
        if (m_strCurrentKey.empty()) {
            return;
        }
        m_pWave->Reset();
        m_pWave->StartRecording(m_dMaxSeconds);
    });
}

HRESULT STDMETHODCALLTYPE CRecord::StopRecord() {
    return Quietly([&] {
        if (m_strCurrentKey.empty()) {
            return;
        }
        m_pWave->StopRecording();
        const std::size_t count = m_bCaptureKeptAside
                                      ? m_waitingCapture.size()
                                      : static_cast<std::size_t>(m_pWave->GetSampleCount());
        // Not cleared first: every sample is written below.
        OwnedArray<std::int32_t> samples = OwnedArray<std::int32_t>::Make(count);
        if (!samples) {
            throw std::bad_alloc();
        }
        if (m_bCaptureKeptAside) {
            std::copy(m_waitingCapture.begin(), m_waitingCapture.end(), samples.get());
        } else {
            m_pWave->GetSamples(samples.get(), static_cast<int>(count));
        }
        if (Clip* clip = FindClip(m_strCurrentKey)) {
            clip->samples = std::move(samples);
            clip->count = static_cast<std::int32_t>(count);
        } else {
            auto added = std::make_unique<Clip>();
            added->key = m_strCurrentKey;
            added->samples = std::move(samples);
            added->count = static_cast<std::int32_t>(count);
            m_clips.push_back(std::move(added));
        }
        DropWaitingCapture();
        m_strLastKey = m_strCurrentKey;
        m_strCurrentKey.clear();
    });
}

HRESULT STDMETHODCALLTYPE CRecord::SaveRecord(BSTR defaultFilename) {
    return Quietly([&] {
        if (EngineBusy() || m_strLastKey.empty()) {
            return;
        }
        // The key is read after the dialog: a clip stored meanwhile is the one saved.
        SaveClipAsMp3(NarrowFromBstr(defaultFilename), [this]() -> std::optional<ClipSamples> {
            const Clip* clip = FindClip(m_strLastKey);
            if (clip == nullptr) {
                return std::nullopt;
            }
            return ClipSamples{clip->samples.get(), clip->count};
        });
    });
}

HRESULT STDMETHODCALLTYPE CRecord::PlayRecord(BSTR key) {
    return Quietly([&] {
        if (EngineBusy()) {
            return;
        }
        const Clip* clip = FindClip(NarrowFromBstr(key));
        if (clip == nullptr) {
            return;
        }
        if (!m_strCurrentKey.empty()) {
            KeepWaitingCaptureAside();
        }
        m_pWave->SetSamples(clip->samples.get(), clip->count);
        m_pWave->Play();
    });
}

HRESULT STDMETHODCALLTYPE CRecord::PausePlay() {
    return Quietly([&] {
        if (m_pWave->IsPlaying()) {
            m_pWave->Pause();
        }
    });
}

HRESULT STDMETHODCALLTYPE CRecord::StopPlay() {
    return Quietly([&] {
        if (m_pWave->IsPlaying() || m_pWave->IsPaused()) {
            m_pWave->StopPlaying();
        }
    });
}

HRESULT STDMETHODCALLTYPE CRecord::ResumePlay() {
    return Quietly([&] {
        if (m_pWave->IsPaused()) {
            m_pWave->Resume();
        }
    });
}

void CRecord::KeepWaitingCaptureAside() {
    if (m_bCaptureKeptAside) {
        return;  // the engine's buffer already holds an earlier played clip
    }
    const int n = m_pWave->GetSampleCount();
    m_waitingCapture.resize(static_cast<std::size_t>(n));
    m_pWave->GetSamples(m_waitingCapture.data(), n);
    m_bCaptureKeptAside = true;
}

void CRecord::DropWaitingCapture() {
    m_waitingCapture.clear();
    m_waitingCapture.shrink_to_fit();
    m_bCaptureKeptAside = false;
}

}  // namespace tavrel
