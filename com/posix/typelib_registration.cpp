// Loading and registering type libraries through the registry file.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "com_platform.h"
#include "guid_text.h"
#include "immortal.h"
#include "module_instance.h"
#include "registry_file.h"
#include "text_conversion.h"
#include "typelib_registration.h"

namespace tavrel::com {
namespace {

// The attached modules. Never destroyed: a module detaches from its ELF destructor, which runs
// at process exit after the statics are gone.
std::mutex& InstancesLock() {
    static Immortal<std::mutex> lock;
    return lock.get();
}

std::vector<HINSTANCE>& Instances() {
    static Immortal<std::vector<HINSTANCE>> instances;
    return instances.get();
}

// The automation marshaler's class, which the platform records for oleautomation interfaces.
constexpr const char* kAutomationMarshaler = "{00020424-0000-0000-C000-000000000046}";
constexpr const char* kPlatformKey = "linux";

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

std::string LibraryKey(const GUID& libid) {
    return "HKEY_CLASSES_ROOT\\TypeLib\\" + GuidToString(libid);
}

std::string VersionText(WORD major, WORD minor) {
    return Hex(major) + "." + Hex(minor);
}

std::optional<unsigned> ParseHex(const std::string& text) {
    if (text.empty() || text.size() > 4) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        const int digit = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

// The registered version key with that major version and the highest minor at least `minor`.
std::optional<std::string> FindVersion(const RegistryTree& tree, const std::string& library,
                                       WORD major, WORD minor) {
    std::optional<std::string> best;
    unsigned bestMinor = 0;
    for (const std::string& name : tree.Subkeys(library)) {
        const auto dot = name.find('.');
        if (dot == std::string::npos) {
            continue;
        }
        const auto foundMajor = ParseHex(name.substr(0, dot));
        const auto foundMinor = ParseHex(name.substr(dot + 1));
        if (foundMajor && foundMinor && *foundMajor == major && *foundMinor >= minor &&
            (!best || *foundMinor > bestMinor)) {
            best = name;
            bestMinor = *foundMinor;
        }
    }
    return best;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

void AttachModuleInstance(HINSTANCE instance) {
    std::lock_guard<std::mutex> guard(InstancesLock());
    Instances().push_back(instance);
}

void DetachModuleInstance(HINSTANCE instance) {
    std::lock_guard<std::mutex> guard(InstancesLock());
    auto& instances = Instances();
    instances.erase(std::remove(instances.begin(), instances.end(), instance), instances.end());
    if (instances.empty()) {
        // Nothing left for a module's unmapped storage to hold on to.
        std::vector<HINSTANCE>().swap(instances);
    }
}

}  // namespace tavrel::com

using namespace tavrel::com;

namespace tavrel::com {

HRESULT LoadTypeLibFromPath(const std::string& path, ITypeLib** library) {
    if (library == nullptr) {
        return E_INVALIDARG;
    }
    *library = nullptr;
    std::lock_guard<std::mutex> guard(InstancesLock());
    for (HINSTANCE instance : Instances()) {
        if (instance->typeLibrary != nullptr && SameFile(instance->path, path)) {
            return CreateTypeLibrary(*instance->typeLibrary, library);
        }
    }
    return TYPE_E_CANTLOADLIBRARY;
}

}  // namespace tavrel::com

extern "C" HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib) {
    if (pptlib == nullptr) {
        return E_INVALIDARG;
    }
    *pptlib = nullptr;
    if (szFile == nullptr) {
        return E_INVALIDARG;
    }
    return LoadTypeLibFromPath(Utf8FromUtf16(szFile), pptlib);
}

extern "C" HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                                  ITypeLib** pptlib) {
    if (pptlib == nullptr) {
        return E_INVALIDARG;
    }
    *pptlib = nullptr;
    RegistryTree tree;
    std::string error;
    if (FAILED(ReadRegistryFile(tree, error))) {
        return TYPE_E_REGISTRYACCESS;
    }
    const std::string library = LibraryKey(rguid);
    const auto version = FindVersion(tree, library, wVerMajor, wVerMinor);
    if (!version) {
        return TYPE_E_LIBNOTREGISTERED;
    }
    // The locale itself, then its primary language, then the neutral one.
    for (const LCID candidate : {lcid, static_cast<LCID>(lcid & 0x3FF), static_cast<LCID>(0)}) {
        const auto path = tree.GetValue(
            library + "\\" + *version + "\\" + Hex(candidate) + "\\" + kPlatformKey, "");
        if (path) {
            return LoadTypeLibFromPath(*path, pptlib);  // the path's bytes, whatever they are
        }
    }
    return TYPE_E_LIBNOTREGISTERED;
}

extern "C" HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
    if (ptlib == nullptr || szFullPath == nullptr) {
        return E_INVALIDARG;
    }
    return RegisterTypeLibAtPath(ptlib, Utf8FromUtf16(szFullPath), Utf8FromUtf16(szHelpDir));
}

HRESULT tavrel::com::RegisterTypeLibAtPath(ITypeLib* ptlib, const std::string& path,
                                           const std::string& helpDir) {
    if (ptlib == nullptr) {
        return E_INVALIDARG;
    }
    TLIBATTR* attributes = nullptr;
    HRESULT hr = ptlib->GetLibAttr(&attributes);
    if (FAILED(hr)) {
        return hr;
    }
    const TLIBATTR libraryAttributes = *attributes;
    ptlib->ReleaseTLibAttr(attributes);
    BSTR name = nullptr;
    BSTR help = nullptr;
    hr = ptlib->GetDocumentation(-1, &name, &help, nullptr, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    const std::string title = Utf8FromUtf16(help != nullptr ? help : name);
    SysFreeString(name);
    SysFreeString(help);

    // The interfaces that the automation marshaler serves.
    struct Interface {
        std::string iid;
        std::string name;
    };
    std::vector<Interface> interfaces;
    for (UINT i = 0; i < ptlib->GetTypeInfoCount(); ++i) {
        ITypeInfo* info = nullptr;
        if (FAILED(ptlib->GetTypeInfo(i, &info))) {
            continue;
        }
        TYPEATTR* type = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&type))) {
            if ((type->typekind == TKIND_INTERFACE || type->typekind == TKIND_DISPATCH) &&
                (type->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION)) != 0) {
                BSTR typeName = nullptr;
                info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr);
                interfaces.push_back({GuidToString(type->guid), Utf8FromUtf16(typeName)});
                SysFreeString(typeName);
            }
            info->ReleaseTypeAttr(type);
        }
        info->Release();
    }

    const std::string library = LibraryKey(libraryAttributes.guid);
    const std::string version =
        VersionText(libraryAttributes.wMajorVerNum, libraryAttributes.wMinorVerNum);
    const std::string versionKey = library + "\\" + version;
    std::string error;
    hr = UpdateRegistryFile(
        [&](RegistryTree& tree) {
            tree.SetValue(versionKey, "", title);
            tree.SetValue(versionKey + "\\FLAGS", "", std::to_string(libraryAttributes.wLibFlags));
            tree.SetValue(versionKey + "\\HELPDIR", "", helpDir);
            tree.SetValue(versionKey + "\\" + Hex(libraryAttributes.lcid) + "\\" + kPlatformKey, "",
                          path);
            for (const Interface& entry : interfaces) {
                const std::string key = "HKEY_CLASSES_ROOT\\Interface\\" + entry.iid;
                tree.SetValue(key, "", entry.name);
                tree.SetValue(key + "\\ProxyStubClsid", "", kAutomationMarshaler);
                tree.SetValue(key + "\\ProxyStubClsid32", "", kAutomationMarshaler);
                tree.SetValue(key + "\\TypeLib", "", GuidToString(libraryAttributes.guid));
                tree.SetValue(key + "\\TypeLib", "Version", version);
            }
        },
        error);
    if (FAILED(hr)) {
        std::fprintf(stderr, "tavrel: type library not registered: %s\n", error.c_str());
    }
    return hr;
}

extern "C" HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                                     SYSKIND) {
    const std::string library = LibraryKey(libID);
    const std::string version = VersionText(wVerMajor, wVerMinor);
    const std::string versionKey = library + "\\" + version;
    const std::string libidText = GuidToString(libID);
    bool registered = true;
    std::string error;
    const HRESULT hr = UpdateRegistryFile(
        [&](RegistryTree& tree) {
            registered = tree.HasKey(versionKey);
            if (!registered) {
                return;
            }
            const std::string localeKey = versionKey + "\\" + Hex(lcid);
            tree.DeleteTree(localeKey + "\\" + kPlatformKey);
            if (tree.Subkeys(localeKey).empty()) {
                tree.DeleteTree(localeKey);
            }
            // The version goes when no other locale is registered under it.
            const auto rest = tree.Subkeys(versionKey);
            const bool otherLocales =
                std::any_of(rest.begin(), rest.end(),
                            [](const std::string& k) { return k != "FLAGS" && k != "HELPDIR"; });
            if (!otherLocales) {
                tree.DeleteTree(versionKey);
                for (const std::string& iid : tree.Subkeys("HKEY_CLASSES_ROOT\\Interface")) {
                    const std::string key = "HKEY_CLASSES_ROOT\\Interface\\" + iid;
                    const auto owner = tree.GetValue(key + "\\TypeLib", "");
                    const auto ownerVersion = tree.GetValue(key + "\\TypeLib", "Version");
                    if (owner && ownerVersion && GuidFromString(*owner) &&
                        *GuidFromString(*owner) == libID && *ownerVersion == version) {
                        tree.DeleteTree(key);
                    }
                }
            }
            if (tree.Subkeys(library).empty()) {
                tree.DeleteTree(library);
            }
        },
        error);
    if (FAILED(hr)) {
        std::fprintf(stderr, "tavrel: type library not unregistered: %s\n", error.c_str());
        return hr;
    }
    return registered ? S_OK : TYPE_E_REGISTRYACCESS;
}
