// The platform's registration steps, which the module hands to CComModule at Init.
#pragma once

#include "atl_module.h"

namespace tavrel::atl {

const ModuleRegistration& PlatformRegistration();

}  // namespace tavrel::atl
