// The objects the host makes itself (Scripting.Dictionary, the FileSystemObject, WScript.Shell,
// the instances of a script's classes): IDispatch for whoever holds them, and a native call that
// the interpreter makes with script values, arrays included, which no VARIANT of ours can carry.
#pragma once

#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com_platform.h"
#include "script_errors.h"
#include "script_value.h"

namespace tavrel::script {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class NativeObject : public IDispatch {
  public:
    struct Member {
        const char* name;  // in lower case
        DISPID id;
    };

    // The member of that name (any case), or DISPID_UNKNOWN.
    virtual DISPID Find(std::string_view name) const;
    // Calls a member: `arguments` in the order written, for a property put the value last.
    // Throws RuntimeError.
    virtual Value Call(DISPID id, WORD flags, std::vector<Value>& arguments) = 0;
    virtual std::string TypeName() const = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override;

  protected:
    NativeObject() = default;
    virtual ~NativeObject() = default;
    // The members of the table, for the default Find.
    virtual std::span<const Member> Members() const { return {}; }

  private:
    std::atomic<ULONG> m_references{1};
};
#pragma GCC diagnostic pop

// The native object behind an interface, or null (not a reference of its own).
NativeObject* AsNative(IUnknown* object);

// The value holding a new native object (its first reference).
Value ValueOfNative(NativeObject* object);

// Throws 450 unless the call has from `minimum` to `maximum` arguments.
void CheckArgumentCount(const std::vector<Value>& arguments, std::size_t minimum,
                        std::size_t maximum, const std::string& member);

}  // namespace tavrel::script
