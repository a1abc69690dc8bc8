/* Creating Tavrel's automation objects from C or C++ on a system without COM: the class is
   looked up in the user's registry file (where DllRegisterServer of the module recorded it),
   the module is loaded, and its class object creates the object. */
#pragma once

#include <stddef.h>

#include "com_platform.h"

TAVREL_EXTERN_C_BEGIN

/* Creates an object of the class named by a ProgID ("Tavrel.Record", "Tavrel.Record.1") or by a
   class identifier in braces, and asks it for the interface riid (IID_IDispatch, IID_IRecord,
   ...). Returns S_OK with one reference in *ppv, or an error HRESULT with *ppv null:
   CO_E_CLASSSTRING (unknown ProgID or malformed identifier), REGDB_E_CLASSNOTREG (class not
   registered), the registry file's error, 0x8007007E (module not loadable), CO_E_ERRORINDLL
   (no DllGetClassObject), or the class object's error. When `message` is given, a
   NUL-terminated explanation of a failure (at most messageSize bytes) is written there. */
HRESULT TavrelCreateObject(const char* name, REFIID riid, void** ppv, char* message,
                           size_t messageSize);

/* Unloads the modules loaded by TavrelCreateObject whose DllCanUnloadNow answers S_OK. */
void TavrelFreeUnusedLibraries(void);

/* Writes "0x80020006 DISP_E_UNKNOWNNAME: Unknown name." (as much as is known of the value),
   NUL-terminated, into buffer. */
void TavrelDescribeHresult(HRESULT hr, char* buffer, size_t size);

TAVREL_EXTERN_C_END
