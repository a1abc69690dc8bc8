// Registry script IDR_RECORD: the keys and values of the Record class, as the Windows registry
// script (resource 101) writes them.
#include "guid_text.h"
#include "registry_script.h"
#include "resource.h"
#include "tavrel_idl.h"

namespace tavrel::atl {
namespace {

std::vector<RegistryScriptKey> RecordScript() {
    const std::string clsid = com::GuidToString(CLSID_Record);
    const std::string classKey = "CLSID\\" + clsid;
    using K = RegistryScriptKey;
    return {
        {"Tavrel.Record.1", {{"", "Record Class"}}, K::kNone},
        {"Tavrel.Record.1\\CLSID", {{"", clsid}}, K::kNone},
        {"Tavrel.Record", {{"", "Record Class"}}, K::kNone},
        {"Tavrel.Record\\CLSID", {{"", clsid}}, K::kNone},
        {"Tavrel.Record\\CurVer", {{"", "Tavrel.Record.1"}}, K::kNone},
        {"CLSID", {}, K::kNoRemove},
        {classKey, {{"", "Record Class"}}, K::kForceRemove},
        {classKey + "\\ProgID", {{"", "Tavrel.Record.1"}}, K::kNone},
        {classKey + "\\VersionIndependentProgID", {{"", "Tavrel.Record"}}, K::kNone},
        {classKey + "\\Programmable", {}, K::kForceRemove},
        {classKey + "\\InprocServer32",
         {{"", "%MODULE%"}, {"ThreadingModel", "Apartment"}},
         K::kNone},
        {classKey + "\\TypeLib", {{"", com::GuidToString(LIBID_TAVRELLib)}}, K::kNone},
    };
}

}  // namespace

const std::vector<RegistryScriptKey>* FindRegistryScript(UINT resourceId) {
    static const std::vector<RegistryScriptKey> record = RecordScript();
    return resourceId == IDR_RECORD ? &record : nullptr;
}

}  // namespace tavrel::atl
