// The COM types the component uses: the platform's own.
#pragma once

#include <oleauto.h>
#include <windows.h>
