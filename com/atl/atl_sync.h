// Locks and counting models of the ATL-like layer: a critical section with explicit
// initialisation (the module's locks), one that lives with its owner (the class object's lock),
// one that does nothing (apartment objects), and the two thread models that choose among them.
#pragma once

#include "com_platform.h"

namespace tavrel::atl {

class CComCriticalSection {
  public:
    HRESULT Init() {
        InitializeCriticalSection(&m_sec);
        return S_OK;
    }
    void Term() { DeleteCriticalSection(&m_sec); }
    void Lock() { EnterCriticalSection(&m_sec); }
    void Unlock() { LeaveCriticalSection(&m_sec); }

  private:
    CRITICAL_SECTION m_sec{};
};

class CComAutoCriticalSection {
  public:
    CComAutoCriticalSection() { InitializeCriticalSection(&m_sec); }
    ~CComAutoCriticalSection() { DeleteCriticalSection(&m_sec); }
    CComAutoCriticalSection(const CComAutoCriticalSection&) = delete;
    CComAutoCriticalSection& operator=(const CComAutoCriticalSection&) = delete;
    void Lock() { EnterCriticalSection(&m_sec); }
    void Unlock() { LeaveCriticalSection(&m_sec); }

  private:
    CRITICAL_SECTION m_sec{};
};

class CComFakeCriticalSection {
  public:
    HRESULT Init() { return S_OK; }
    void Term() {}
    void Lock() {}
    void Unlock() {}
};

// Plain counts: the object is only ever called on its apartment's thread.
class CComSingleThreadModel {
  public:
    static ULONG Increment(LONG* p) { return static_cast<ULONG>(++*p); }
    static ULONG Decrement(LONG* p) { return static_cast<ULONG>(--*p); }
    using AutoCriticalSection = CComFakeCriticalSection;
    using ThreadModelNoCS = CComSingleThreadModel;
};

// Atomic counts and real locks: reached from any thread.
class CComMultiThreadModel {
  public:
    static ULONG Increment(LONG* p) { return static_cast<ULONG>(InterlockedIncrement(p)); }
    static ULONG Decrement(LONG* p) { return static_cast<ULONG>(InterlockedDecrement(p)); }
    using AutoCriticalSection = CComAutoCriticalSection;
    using ThreadModelNoCS = CComMultiThreadModel;
};

// Holds a lock for one scope.
template <class Lockable>
class ScopedLock {
  public:
    explicit ScopedLock(Lockable& lock) : m_lock(lock) { m_lock.Lock(); }
    ~ScopedLock() { m_lock.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

  private:
    Lockable& m_lock;
};

}  // namespace tavrel::atl
