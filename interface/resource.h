// Resource identifiers of the module, shared by the code and the Windows resource script.
#pragma once

#define IDS_PROJNAME 100
#define IDR_RECORD 101
