// WScript.Network: the user and the machine. Windows' network drives and printers have no
// counterpart here and say so.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "script_host_objects_factory.h"

namespace tavrel::script {
namespace {

std::string UserName() {
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_name != nullptr) {
        return entry->pw_name;
    }
    const char* name = std::getenv("USER");
    return name != nullptr ? name : "";
}

// The host's name up to its first dot, as Windows gives a computer's name without its domain.
std::string ComputerName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return "";
    }
    const std::string full = name;
    return full.substr(0, full.find('.'));
}

enum : DISPID {
    kUserName = DISPID_VALUE,
    kComputerName = 1,
    kUserDomain,
    kWindowsOnly,
};

constexpr NativeObject::Member kMembers[] = {
    {"username", kUserName},
    {"computername", kComputerName},
    {"userdomain", kUserDomain},
    {"mapnetworkdrive", kWindowsOnly},
    {"removenetworkdrive", kWindowsOnly},
    {"enumnetworkdrives", kWindowsOnly},
    {"addprinterconnection", kWindowsOnly},
    {"addwindowsprinterconnection", kWindowsOnly},
    {"removeprinterconnection", kWindowsOnly},
    {"enumprinterconnections", kWindowsOnly},
    {"setdefaultprinter", kWindowsOnly},
};

class Network final : public NativeObject {
  public:
    std::string TypeName() const override { return "IWshNetwork2"; }

    Value Call(DISPID id, WORD flags, std::vector<Value>&) override {
        if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
            throw HostError(438, "WScript.Network");
        }
        switch (id) {
            case kUserName:
                return Value::Text(UserName());
            // A machine in no Windows domain is its own domain.
            case kComputerName:
            case kUserDomain:
                return Value::Text(ComputerName());
            case kWindowsOnly:
                throw HostError(438,
                                "Windows network drives and printers are not available on Linux");
            default:
                throw HostError(438);
        }
    }

  protected:
    std::span<const Member> Members() const override { return kMembers; }
};

}  // namespace

NativeObject* NewNetwork() {
    return new Network();
}

}  // namespace tavrel::script
