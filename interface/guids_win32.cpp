// The one definition of the module's GUIDs (LIBID_TAVRELLib, IID_IRecord, CLSID_Record): widl's
// header declares them, and <initguid.h> before it makes the declarations definitions.
#include <initguid.h>

#include "tavrel_idl.h"
