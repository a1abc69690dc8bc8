// An owned BSTR made from UTF-16 text, for passing arguments in tests.
#pragma once

#include <string>

#include "com_platform.h"

namespace tavrel::testing {

class Bstr {
public:
    explicit Bstr(const std::u16string& text)
        : m_text(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                   static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return m_text; }

private:
    BSTR m_text;
};

}  // namespace tavrel::testing
