// A server module with faults that a client must survive: for one class its DllGetClassObject
// answers S_OK without a class object, for another its class object answers S_OK without an
// object. Always unloadable.
#include <cstring>

#include "com_platform.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

// {6A3D2C11-0B7E-4F42-9C51-5E8A1F000001} and ...02.
constexpr CLSID kNoClassObject = {
    0x6A3D2C11, 0x0B7E, 0x4F42, {0x9C, 0x51, 0x5E, 0x8A, 0x1F, 0x00, 0x00, 0x01}};
constexpr CLSID kNoObject = {
    0x6A3D2C11, 0x0B7E, 0x4F42, {0x9C, 0x51, 0x5E, 0x8A, 0x1F, 0x00, 0x00, 0x02}};

bool Same(const CLSID& a, const CLSID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Static: no count to keep.
class EmptyHandedFactory final : public IClassFactory {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** ppv) override {
        *ppv = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

EmptyHandedFactory g_factory;

}  // namespace

#pragma GCC diagnostic pop

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    return S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID,
                                                                            void** ppv) {
    *ppv = Same(rclsid, kNoObject) ? &g_factory : nullptr;
    return Same(rclsid, kNoClassObject) || Same(rclsid, kNoObject) ? S_OK
                                                                   : CLASS_E_CLASSNOTAVAILABLE;
}
