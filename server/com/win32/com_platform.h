// The COM types the component uses: the platform's own.
#pragma once

#include <windows.h>

#include <ole2.h>
#include <oleauto.h>
