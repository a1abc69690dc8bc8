// The COM types and services for a system without COM, with the platform's names, numbers and
// layouts: our own small runtime.
#pragma once

#include "com_base.h"
#include "com_sync.h"
#include "com_typeinfo.h"
#include "com_unknown.h"
