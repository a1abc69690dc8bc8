// How the client library loads, uses and unloads modules: creation racing
// TavrelFreeUnusedLibraries on other threads, and modules that answer S_OK with nothing.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client_fixture.h"

namespace tavrel::testing {
namespace {

using ModuleLoading = RegisteredModuleTest;

TEST_F(ModuleLoading, CreationRacingUnloadNeverUsesAnUnloadedModule) {
    constexpr int kCreations = 150;
    std::atomic<bool> creating{true};
    std::thread unloader([&] {
        while (creating.load()) {
            TavrelFreeUnusedLibraries();
        }
    });
    std::vector<std::thread> creators;
    std::vector<std::string> failures(2);
    for (std::string& failure : failures) {
        creators.emplace_back([&failure] {
            for (int i = 0; i < kCreations && failure.empty(); ++i) {
                IUnknown* object = nullptr;
                char why[512] = "";
                const HRESULT hr =
                    TavrelCreateObject("Tavrel.Record", IID_IUnknown,
                                       reinterpret_cast<void**>(&object), why, sizeof why);
                if (hr != S_OK || object == nullptr) {
                    failure = std::to_string(hr) + " " + why;
                } else {
                    object->Release();
                }
            }
        });
    }
    for (std::thread& creator : creators) {
        creator.join();
    }
    creating.store(false);
    unloader.join();
    for (const std::string& failure : failures) {
        EXPECT_EQ(failure, "");
    }
}

TEST_F(ModuleLoading, ModuleAnsweringSuccessWithoutAnObjectIsAnError) {
    {
        // Beside the registered module's keys.
        std::ofstream file(std::string(getenv("XDG_CONFIG_HOME")) + "/tavrel/registry",
                           std::ios::app);
        for (const char* clsid :
             {"{6A3D2C11-0B7E-4F42-9C51-5E8A1F000001}", "{6A3D2C11-0B7E-4F42-9C51-5E8A1F000002}"}) {
            file << "[HKEY_CLASSES_ROOT\\CLSID\\" << clsid << "\\InprocServer32]\n@=\""
                 << TAVREL_FAULTY_MODULE_PATH << "\"\n";
        }
    }
    const struct {
        const char* clsid;
        const char* says;
    } cases[] = {{"{6A3D2C11-0B7E-4F42-9C51-5E8A1F000001}", "gave no class object"},
                 {"{6A3D2C11-0B7E-4F42-9C51-5E8A1F000002}", "gave no object"}};
    for (const auto& entry : cases) {
        void* object = reinterpret_cast<void*>(1);
        char why[512] = "";
        EXPECT_EQ(TavrelCreateObject(entry.clsid, IID_IUnknown, &object, why, sizeof why),
                  CO_E_ERRORINDLL)
            << entry.clsid;
        EXPECT_EQ(object, nullptr);
        EXPECT_NE(std::string(why).find(entry.says), std::string::npos) << why;
        EXPECT_NE(std::string(why).find(TAVREL_FAULTY_MODULE_PATH), std::string::npos) << why;
    }
}

TEST_F(ModuleLoading, ModuleRegisteredWithoutAFullPathIsNeverLoaded) {
    // The faulty module answers S_OK with no class object: had it been loaded from the current
    // folder, the creation would fail with CO_E_ERRORINDLL instead.
    const std::filesystem::path faulty(TAVREL_FAULTY_MODULE_PATH);
    const std::string names[] = {
        faulty.filename().string(), "./" + faulty.filename().string(),
        faulty.parent_path().filename().string() + "/" + faulty.filename().string()};
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(faulty.parent_path());
    int classNumber = 10;
    for (const std::string& name : names) {
        const std::string clsid =
            "{6A3D2C11-0B7E-4F42-9C51-5E8A1F0000" + std::to_string(++classNumber) + "}";
        {
            std::ofstream file(std::string(getenv("XDG_CONFIG_HOME")) + "/tavrel/registry",
                               std::ios::app);
            file << "[HKEY_CLASSES_ROOT\\CLSID\\" << clsid << "\\InprocServer32]\n@=\"" << name
                 << "\"\n";
        }
        void* object = reinterpret_cast<void*>(1);
        char why[512] = "";
        EXPECT_EQ(TavrelCreateObject(clsid.c_str(), IID_IUnknown, &object, why, sizeof why),
                  CO_E_DLLNOTFOUND)
            << name;
        EXPECT_EQ(object, nullptr);
        EXPECT_NE(std::string(why).find("not a full path"), std::string::npos) << why;
    }
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace tavrel::testing
