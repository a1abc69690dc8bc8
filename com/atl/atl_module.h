// CComModule: the one module object of a server module. It holds the object map (the classes the
// module serves, each with its creators and its cached class object), the module's lock count,
// the type-information and object-map locks, and the termination functions run at module end.
#pragma once

#include <atomic>

#include "atl_sync.h"
#include "com_platform.h"

namespace tavrel::atl {

// Creates an object: pv is the creator's context (the outer object for instances, the instance
// creator for class objects).
typedef HRESULT(WINAPI CreatorFunction)(void* pv, REFIID riid, LPVOID* ppv);
typedef HRESULT(WINAPI UpdateRegistryFunction)(BOOL bRegister);
typedef const OLECHAR*(WINAPI ObjectDescriptionFunction)();
struct CategoryMapEntry;
typedef const CategoryMapEntry*(CategoryMapFunction)();
typedef void(WINAPI TermFunction)(DWORD_PTR dw);

struct ObjectMapEntry {
    const CLSID* pclsid;
    UpdateRegistryFunction* pfnUpdateRegistry;
    CreatorFunction* pfnGetClassObject;
    CreatorFunction* pfnCreateInstance;
    IUnknown* pCF;  // the module's reference to the cached class object, or null
    ObjectDescriptionFunction* pfnGetObjectDescription;
    CategoryMapFunction* pfnGetCategoryMap;
};

// The object-map entry of class T (a CComCoClass).
template <class T>
constexpr ObjectMapEntry ObjectMapEntryFor() {
    return {&T::GetObjectCLSID(),
            &T::UpdateRegistry,
            &T::ClassFactoryCreatorClass::CreateInstance,
            &T::CreatorClass::CreateInstance,
            nullptr,
            &T::GetObjectDescription,
            &T::GetCategoryMap};
}

// The platform's part of registration, which the module hands over at Init as it hands over its
// object map: the class's registry entries from the registry script `nResID`, and the module's
// type library.
struct ModuleRegistration {
    HRESULT (*updateRegistryFromResource)(HINSTANCE module, UINT nResID, BOOL bRegister);
    HRESULT (*registerTypeLib)(HINSTANCE module);
    HRESULT (*unRegisterTypeLib)(HINSTANCE module);
};

class CComModule {
  public:
    // Process attach: the object map (ended by an entry whose pclsid is null), the module's
    // instance, its type library's identifier and the platform's registration (without it,
    // registration fails with E_UNEXPECTED).
    HRESULT Init(ObjectMapEntry* pObjMap, HINSTANCE hInstance, const GUID* plibid,
                 const ModuleRegistration* registration = nullptr);
    // Process detach: releases the cached class objects, deletes the locks and runs the
    // termination functions, the most recently added first.
    void Term();

    LONG Lock() { return InterlockedIncrement(&m_nLockCnt); }
    LONG Unlock() { return InterlockedDecrement(&m_nLockCnt); }
    // Read while other threads change it.
    LONG GetLockCount() { return std::atomic_ref<LONG>(m_nLockCnt).load(); }
    HINSTANCE GetModuleInstance() const { return m_hInst; }
    const GUID& GetTypeLibId() const { return m_libid; }

    // The class object of that class, made once and cached (DllGetClassObject).
    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
    // Runs `function(dw)` at Term; E_OUTOFMEMORY when it cannot be recorded.
    HRESULT AddTermFunc(TermFunction* function, DWORD_PTR dw);

    // Registration of every class of the object map, then of the type library.
    HRESULT RegisterServer(BOOL bRegTypeLib);
    HRESULT UnregisterServer(BOOL bUnRegTypeLib);

    // The platform's steps, through the registration handed over at Init.
    HRESULT UpdateRegistryFromResource(UINT nResID, BOOL bRegister);
    HRESULT RegisterTypeLib();
    HRESULT UnRegisterTypeLib();

    // Serialises the loading of type information and guards the termination functions.
    CComCriticalSection m_csTypeInfoHolder;
    // Serialises the creation of class objects.
    CComCriticalSection m_csObjMap;

  private:
    struct TermNode;

    ObjectMapEntry* m_pObjMap = nullptr;
    HINSTANCE m_hInst = nullptr;
    LONG m_nLockCnt = 0;
    TermNode* m_pTermFuncs = nullptr;  // owned; freed by Term (kept trivially destructible)
    GUID m_libid{};
    const ModuleRegistration* m_pRegistration = nullptr;
};

// The module object of this module.
extern CComModule g_module;

}  // namespace tavrel::atl
