// The COM types the component uses: the platform's own.
#pragma once

// windows.h first: oleauto.h relies on its types.
#include <windows.h>

#include <ole2.h>
#include <oleauto.h>
