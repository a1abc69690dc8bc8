// Critical sections and interlocked counts under the platform's names.
#pragma once

#include <pthread.h>

#include "com_base.h"

// Recursive, as the platform's critical sections are.
typedef struct _CRITICAL_SECTION {
    pthread_mutex_t mutex;
} CRITICAL_SECTION;
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

TAVREL_EXTERN_C_BEGIN
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
// Atomic; return the new value.
LONG InterlockedIncrement(LONG volatile* target);
LONG InterlockedDecrement(LONG volatile* target);
TAVREL_EXTERN_C_END
