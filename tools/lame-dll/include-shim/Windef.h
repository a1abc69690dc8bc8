/* The encoder DLL source includes the Windows header in mixed case; mingw-w64 names it in
   lower case, and the cross build runs on a case-sensitive file system. */
#include <windef.h>
