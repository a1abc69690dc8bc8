// The one drive, "/": its sizes from statvfs, its file system from the mount table.
#include "script_drives.h"

#include <sys/statvfs.h>

#include <fstream>
#include <sstream>

#include "script_conversions.h"
#include "script_errors.h"
#include "script_names.h"

namespace tavrel::script {
namespace {

constexpr const char* kRoot = "/";
// Drive.DriveType: Fixed.
constexpr SHORT kFixedDrive = 2;

// The type of the file system mounted on "/" (the last such line wins, as later mounts cover
// earlier ones); "" when the mount table cannot be read.
std::string RootFileSystem() {
    std::ifstream mounts("/proc/self/mounts");
    std::string type;
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string device;
        std::string point;
        std::string kind;
        if (fields >> device >> point >> kind && point == kRoot) {
            type = kind;
        }
    }
    return type;
}

enum : DISPID {
    kPath = DISPID_VALUE,
    kDriveLetter = 1,
    kDriveType,
    kFileSystem,
    kFreeSpace,
    kAvailableSpace,
    kTotalSize,
    kIsReady,
    kRootFolder,
    kSerialNumber,
    kShareName,
    kVolumeName,
};

constexpr NativeObject::Member kDriveMembers[] = {
    {"path", kPath},
    {"driveletter", kDriveLetter},
    {"drivetype", kDriveType},
    {"filesystem", kFileSystem},
    {"freespace", kFreeSpace},
    {"availablespace", kAvailableSpace},
    {"totalsize", kTotalSize},
    {"isready", kIsReady},
    {"rootfolder", kRootFolder},
    {"serialnumber", kSerialNumber},
    {"sharename", kShareName},
    {"volumename", kVolumeName},
};

class Drive final : public NativeObject {
  public:
    std::string TypeName() const override { return "Drive"; }

    Value Call(DISPID id, WORD flags, std::vector<Value>&) override {
        if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
            throw HostError(id == kVolumeName ? 70 : 438, "Drive");  // no volume names here
        }
        switch (id) {
            case kPath:
                return Value::Text(kRoot);
            case kDriveLetter:
            case kShareName:
            case kVolumeName:
                return Value::Text("");
            case kDriveType:
                return Value::Integer(kFixedDrive);
            case kFileSystem:
                return Value::Text(RootFileSystem());
            case kFreeSpace:
            case kAvailableSpace:
            case kTotalSize: {
                struct statvfs sizes {};
                if (statvfs(kRoot, &sizes) != 0) {
                    throw HostError(71, "Drive");  // disk not ready
                }
                const double block = static_cast<double>(sizes.f_frsize);
                const double blocks = id == kTotalSize   ? static_cast<double>(sizes.f_blocks)
                                      : id == kFreeSpace ? static_cast<double>(sizes.f_bfree)
                                                         : static_cast<double>(sizes.f_bavail);
                return Value::Double(block * blocks);
            }
            case kIsReady:
                return Value::Boolean(true);
            case kRootFolder:
                return ValueOfNative(NewFolderObject(kRoot));
            case kSerialNumber:
                return Value::Long(0);
            default:
                throw HostError(438);
        }
    }

  protected:
    std::span<const Member> Members() const override { return kDriveMembers; }
};

class Drives final : public NativeObject {
  public:
    std::string TypeName() const override { return "Drives"; }
    DISPID Find(std::string_view name) const override {
        const std::string lower = Lower(name);
        return lower == "item"       ? 0
               : lower == "count"    ? 1
               : lower == "_newenum" ? -4
                                     : DISPID_UNKNOWN;
    }
    Value Call(DISPID id, WORD, std::vector<Value>& arguments) override {
        switch (id) {
            case 1:
                return Value::Long(1);
            case -4: {
                ScriptArray array;
                array.ranks.push_back({0, 0});
                array.elements.push_back(ValueOfNative(new Drive()));
                return Value::Array(std::move(array));
            }
            case 0: {
                std::string driveName;
                if (arguments.empty() || !TextOf(arguments[0], true, driveName)) {
                    throw HostError(arguments.empty() ? 449 : 13, "Drives.Item");
                }
                return ValueOfNative(NewDriveFor(driveName));
            }
            default:
                throw HostError(438);
        }
    }
};

}  // namespace

NativeObject* NewDrives() {
    return new Drives();
}

NativeObject* NewDriveFor(const std::string& driveName) {
    if (driveName != kRoot) {
        throw HostError(68, driveName + " (Linux has one drive, /)");
    }
    return new Drive();
}

}  // namespace tavrel::script
