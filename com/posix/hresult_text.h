// The name and the platform's message text of an HRESULT, for error reports.
#pragma once

#include <string>

#include "com_base.h"

namespace tavrel::com {

// "DISP_E_UNKNOWNNAME", or empty for a value without a known name.
std::string HresultName(HRESULT hr);
// "Unknown name.", or empty.
std::string HresultMessage(HRESULT hr);
// "0x80020006 DISP_E_UNKNOWNNAME: Unknown name." (as much as is known).
std::string DescribeHresult(HRESULT hr);

}  // namespace tavrel::com
