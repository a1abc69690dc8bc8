// The narrow text is UTF-8. An unpaired surrogate, which UTF-8 cannot carry, becomes U+FFFD,
// as a conversion to UTF-8 does on Windows.
#include "key_conversion.h"
#include "text_conversion.h"

namespace tavrel {

std::string NarrowFromBstr(BSTR text) {
    return com::Utf8FromUtf16(text);
}

}  // namespace tavrel
