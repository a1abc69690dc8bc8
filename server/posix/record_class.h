// The Record class that this module serves. Without apartments to keep each object on one
// thread, the module serialises the calls of each object itself: every IRecord and IDispatch
// call holds the object's lock for the whole call, and the counts are atomic.
#pragma once

#include "atl_serialized.h"
#include "record.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tavrel {

class RecordClass : public atl::CComSerialized<CRecord> {
  public:
    using CreatorClass = atl::CComCreator2<atl::CComCreator<atl::CComObject<RecordClass>>,
                                           atl::CComCreator<atl::CComAggObject<RecordClass>>>;

    // CRecord's map, reached from this class.
    static const atl::InterfaceMapEntry* GetInterfaceMap() {
        static const atl::InterfaceMapEntry entries[] = {
            {&IID_IRecord, &atl::InterfaceOf<RecordClass, IRecord>},
            {&IID_IDispatch, &atl::InterfaceOf<RecordClass, IDispatch>},
            {nullptr, nullptr}};
        return entries;
    }

    HRESULT STDMETHODCALLTYPE StartRecord(BSTR key) override {
        const CallLock lock(*this);
        return CRecord::StartRecord(key);
    }
    HRESULT STDMETHODCALLTYPE StopRecord() override {
        const CallLock lock(*this);
        return CRecord::StopRecord();
    }
    HRESULT STDMETHODCALLTYPE SaveRecord(BSTR defaultFilename) override {
        const CallLock lock(*this);
        return CRecord::SaveRecord(defaultFilename);
    }
    HRESULT STDMETHODCALLTYPE PlayRecord(BSTR key) override {
        const CallLock lock(*this);
        return CRecord::PlayRecord(key);
    }
    HRESULT STDMETHODCALLTYPE PausePlay() override {
        const CallLock lock(*this);
        return CRecord::PausePlay();
    }
    HRESULT STDMETHODCALLTYPE StopPlay() override {
        const CallLock lock(*this);
        return CRecord::StopPlay();
    }
    HRESULT STDMETHODCALLTYPE ResumePlay() override {
        const CallLock lock(*this);
        return CRecord::ResumePlay();
    }
};

}  // namespace tavrel

#pragma GCC diagnostic pop
