// CRecord: the recording component. It owns one audio engine and the store of named clips,
// and turns the client's commands into engine operations. Every command returns S_OK; a
// command that does not fit the current state is ignored.
//
// Its COM identity: apartment-threaded plain counts, creatable as Record (standalone or
// aggregated), IRecord dual with IDispatch served from the type library. The wrappers of the
// ATL-like layer (CComObject, CComAggObject) supply IUnknown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atl.h"
#include "com_platform.h"
#include "resource.h"
#include "wave_audio.h"

// The interface header is generated (by widl on Windows): its interfaces have no virtual
// destructors, as COM interfaces never do.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#include "tavrel_idl.h"
#pragma GCC diagnostic pop

namespace tavrel {

// One named recording: mono 16-bit PCM values at 32000 Hz, one per element.
struct Clip {
    std::string key;
    OwnedArray<std::int32_t> samples;  // exactly `count` elements
    std::int32_t count = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class CRecord : public atl::CComObjectRootEx<atl::CComSingleThreadModel>,
                public atl::CComCoClass<CRecord, &CLSID_Record>,
                public atl::IDispatchImpl<IRecord, &IID_IRecord, &LIBID_TAVRELLib, 1, 0> {
  public:
    CRecord();
    ~CRecord();
    CRecord(const CRecord&) = delete;
    CRecord& operator=(const CRecord&) = delete;

    // IRecord, then IDispatch, both at the object's own address; IUnknown is the first.
    static const atl::InterfaceMapEntry* GetInterfaceMap() {
        static const atl::InterfaceMapEntry entries[] = {
            {&IID_IRecord, &atl::InterfaceOf<CRecord, IRecord>},
            {&IID_IDispatch, &atl::InterfaceOf<CRecord, IDispatch>},
            {nullptr, nullptr}};
        return entries;
    }
    // The class's registry entries: registry script IDR_RECORD.
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister) {
        return atl::g_module.UpdateRegistryFromResource(IDR_RECORD, bRegister);
    }

    HRESULT STDMETHODCALLTYPE StartRecord(BSTR key) override;
    HRESULT STDMETHODCALLTYPE StopRecord() override;
    HRESULT STDMETHODCALLTYPE SaveRecord(BSTR defaultFilename) override;
    HRESULT STDMETHODCALLTYPE PlayRecord(BSTR key) override;
    HRESULT STDMETHODCALLTYPE PausePlay() override;
    HRESULT STDMETHODCALLTYPE StopPlay() override;
    HRESULT STDMETHODCALLTYPE ResumePlay() override;

    // The stored clip of that key, or null. The store keeps ownership.
    Clip* FindClip(const std::string& key) const;

    // For the export and for tests.
    const std::string& LastKey() const { return m_strLastKey; }
    const std::string& CurrentKey() const { return m_strCurrentKey; }
    const std::vector<std::unique_ptr<Clip>>& Clips() const { return m_clips; }
    WaveAudio& Engine() { return *m_pWave; }

  private:
    // True when the engine records, plays or is paused (asked in that order, stopping at the
    // first yes). The first two queries end a capture or playback that has run to its end.
    bool EngineBusy();

    std::unique_ptr<WaveAudio> m_pWave;
    double m_dMaxSeconds;
    std::string m_strCurrentKey;
    std::string m_strLastKey;
    std::vector<std::unique_ptr<Clip>> m_clips;

    // A capture waiting for StopRecord is kept here when a playback is about to replace the
    // engine's sample buffer, so that StopRecord still stores what was recorded.
    std::vector<std::int32_t> m_waitingCapture;
    bool m_bCaptureKeptAside = false;

    void KeepWaitingCaptureAside();
    void DropWaitingCapture();
};

#pragma GCC diagnostic pop

}  // namespace tavrel
