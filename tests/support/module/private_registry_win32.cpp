// On Windows the tests run in a Wine prefix of the build tree, whose registry is theirs: it is
// cleared of the module's entries when a test starts and again when it ends, so each test
// begins with nothing registered. The tests that register take turns (CTest resource lock).
#include <string>

#include "server_module.h"
#include "tavrel_idl.h"

namespace tavrel::testing {
namespace {

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40];
    const int length = StringFromGUID2(guid, text, 40);
    return std::wstring(text, length > 0 ? static_cast<std::size_t>(length) - 1 : 0);
}

// Removes HKEY_CLASSES_ROOT\path with everything below it, in the given registry view.
void DeleteClassesTree(const std::wstring& path, REGSAM view) {
    HKEY parent = nullptr;
    const std::size_t cut = path.rfind(L'\\');
    const std::wstring parentPath = cut == std::wstring::npos ? L"" : path.substr(0, cut);
    const std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, parentPath.c_str(), 0, KEY_ALL_ACCESS | view, &parent) !=
        ERROR_SUCCESS) {
        return;
    }
    RegDeleteTreeW(parent, name.c_str());
    RegDeleteKeyExW(parent, name.c_str(), view, 0);
    RegCloseKey(parent);
}

void ClearRegistration() {
    for (const REGSAM view : {REGSAM{KEY_WOW64_64KEY}, REGSAM{KEY_WOW64_32KEY}}) {
        for (const std::wstring& path :
             {std::wstring(L"Tavrel.Record"), std::wstring(L"Tavrel.Record.1"),
              L"CLSID\\" + GuidText(CLSID_Record), L"TypeLib\\" + GuidText(LIBID_TAVRELLib),
              L"Interface\\" + GuidText(IID_IRecord)}) {
            DeleteClassesTree(path, view);
        }
    }
}

}  // namespace

PrivateRegistry::PrivateRegistry() {
    ClearRegistration();
}

PrivateRegistry::~PrivateRegistry() {
    ClearRegistration();
}

}  // namespace tavrel::testing
