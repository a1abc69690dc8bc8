/* Creating Tavrel's automation objects from C or C++ on a system without COM: the class is
   looked up in the user's registry file (where DllRegisterServer of the module recorded it),
   the module is loaded, and its class object creates the object.

   Threads: there are no apartments here. Every function of this header may be called from any
   thread. An object may be called from any thread too: its module runs one call of an object at
   a time (through its vtable or IDispatch alike; a call made while another is running waits for
   it, and a SaveRecord waits for its Save dialog with the object held), and its reference count
   is atomic. Separate objects run in parallel. The object must still be alive for the whole of
   each call: releasing its last reference while another thread calls it is the caller's fault.
   A module is never unloaded while a creation uses it or an object of it lives, nor sooner than
   the unload delay after its last object went (TavrelFreeUnusedLibraries). */
#pragma once

#include <stddef.h>

#include "com_platform.h"

TAVREL_EXTERN_C_BEGIN

/* Creates an object of the class named by a ProgID ("Tavrel.Record", "Tavrel.Record.1") or by a
   class identifier in braces, and asks it for the interface riid (IID_IDispatch, IID_IRecord,
   ...). Returns S_OK with one reference in *ppv, or an error HRESULT with *ppv null:
   CO_E_CLASSSTRING (unknown ProgID or malformed identifier), REGDB_E_CLASSNOTREG (class not
   registered), the registry file's error, 0x8007007E (module not loadable), CO_E_ERRORINDLL
   (no DllGetClassObject, or a module that answered S_OK without a class object or without an
   object), or the class object's error. When `message` is given, a
   NUL-terminated explanation of a failure (at most messageSize bytes) is written there. */
HRESULT TavrelCreateObject(const char* name, REFIID riid, void** ppv, char* message,
                           size_t messageSize);

/* Unloads the modules loaded by TavrelCreateObject that have been unused for the unload delay:
   a module goes when its DllCanUnloadNow answers S_OK on a call at least the delay after the
   call at which it first answered S_OK, with no S_FALSE and no creation from it in between.
   A module's count reaches zero inside its objects' last Release, which then still runs the
   module's code for a moment: the delay lets that code return before the module is unloaded.
   TavrelFreeUnusedLibraries waits 10 minutes, as the platform's CoFreeUnusedLibraries does;
   call it from time to time (when idle, say). TavrelFreeUnusedLibrariesEx takes the delay in
   milliseconds: 0xFFFFFFFF is the default, 0 unloads on the first S_OK (safe only where no other
   thread can be inside a module's code, as in a single-threaded client). */
void TavrelFreeUnusedLibraries(void);
void TavrelFreeUnusedLibrariesEx(DWORD unloadDelayMilliseconds);

/* Writes "0x80020006 DISP_E_UNKNOWNNAME: Unknown name." (as much as is known of the value),
   NUL-terminated, into buffer. */
void TavrelDescribeHresult(HRESULT hr, char* buffer, size_t size);

TAVREL_EXTERN_C_END
