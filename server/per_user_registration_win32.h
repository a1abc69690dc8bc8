// Registration for the current user only: the registry script's keys and the type library's
// entries under HKEY_CURRENT_USER\Software\Classes instead of the machine's class root.
#pragma once

#include "com_platform.h"

namespace tavrel::atl {

// The module's RegisterServer(TRUE) (bRegister) or UnregisterServer(TRUE), per user.
HRESULT UpdatePerUserRegistration(BOOL bRegister);

}  // namespace tavrel::atl
