// A server module whose objects' last Release lowers the module's count first and then goes on
// running the module's code for a millisecond, as the real module's destructors do for a moment
// after its count reached zero. Unloading it on the first "can unload" answer pulls that
// code away from under the releasing thread.
#include <atomic>
#include <cstring>
#include <ctime>

#include "com_platform.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

// {6A3D2C11-0B7E-4F42-9C51-5E8A1F000003}
constexpr CLSID kLingering = {
    0x6A3D2C11, 0x0B7E, 0x4F42, {0x9C, 0x51, 0x5E, 0x8A, 0x1F, 0x00, 0x00, 0x03}};

std::atomic<long> g_locks{0};

bool Same(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Sleeps, then returns into this module. Sleeping lets an unloading thread run meanwhile, even
// on a single free processor.
__attribute__((noinline)) void Linger() {
    const timespec millisecond{0, 1000 * 1000};
    nanosleep(&millisecond, nullptr);
}

class LingeringObject final : public IUnknown {
  public:
    LingeringObject() { ++g_locks; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        if (!Same(iid, IID_IUnknown)) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *ppv = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_references;
        if (left == 0) {
            --g_locks;
            Linger();
            delete this;
        }
        return left;
    }

  private:
    std::atomic<ULONG> m_references{1};
};

// Static: no count to keep.
class LingeringFactory final : public IClassFactory {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
        *ppv = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        auto* object = new LingeringObject;
        const HRESULT hr = object->QueryInterface(iid, ppv);
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

LingeringFactory g_factory;

}  // namespace

#pragma GCC diagnostic pop

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    return g_locks.load() == 0 ? S_OK : S_FALSE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID,
                                                                            void** ppv) {
    *ppv = Same(rclsid, kLingering) ? &g_factory : nullptr;
    return *ppv != nullptr ? S_OK : CLASS_E_CLASSNOTAVAILABLE;
}
