#include "fuzz_component.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "atl.h"
#include "module_instance.h"
#include "record.h"
#include "save_dialog.h"
#include "tavrel_idl_typelib.h"
#include "text_conversion.h"

namespace tavrel::testing {
namespace {

class InProcessComponent {
  public:
    InProcessComponent() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            Fail("cannot make a temporary folder");
        }
        m_folder = pattern;
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
        SaveDialogSeam().Replace(
            std::make_shared<AnsweringSaveDialog>([](FileNameBuffer&) { return false; }));

        m_instance.path = std::filesystem::canonical("/proc/self/exe").string();
        m_instance.typeLibrary = &generated::TypeLibrary_TAVRELLib();
        com::AttachModuleInstance(&m_instance);
        atl::g_module.Init(nullptr, &m_instance, &LIBID_TAVRELLib);
        const std::u16string path = com::Utf16FromUtf8(m_instance.path);
        ITypeLib* library = nullptr;
        if (LoadTypeLib(path.c_str(), &library) != S_OK ||
            RegisterTypeLib(library, path.c_str(), u"/") != S_OK) {
            Fail("cannot register the type library");
        }
        library->Release();
    }
    ~InProcessComponent() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    InProcessComponent(const InProcessComponent&) = delete;
    InProcessComponent& operator=(const InProcessComponent&) = delete;

    ScopedScriptedDevices devices;

  private:
    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "fuzz set-up: %s\n", what);
        std::abort();
    }

    std::string m_folder;
    TavrelModuleInstance m_instance;
};

InProcessComponent& Component() {
    static InProcessComponent component;
    return component;
}

}  // namespace

IDispatch* CreateFuzzRecord() {
    Component();
    IDispatch* dispatch = nullptr;
    if (atl::CComCreator<atl::CComObject<CRecord>>::CreateInstance(
            nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch)) != S_OK) {
        return nullptr;
    }
    return dispatch;
}

DeviceScript& FuzzDevices() {
    return Component().devices.script();
}

long FuzzModuleLocks() {
    return atl::g_module.GetLockCount();
}

}  // namespace tavrel::testing
