// How the client library loads, uses and unloads modules: the unload delay, creation racing
// TavrelFreeUnusedLibraries on other threads, and modules that answer S_OK with nothing.
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "client_fixture.h"
#include "fifo.h"
#include "file_bytes.h"
#include "pipe_guard.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace tavrel::testing {
namespace {

using ModuleLoading = RegisteredModuleTest;
using namespace std::chrono_literals;

constexpr const char* kLingeringClass = "{6A3D2C11-0B7E-4F42-9C51-5E8A1F000003}";

// Adds a class to the registry beside the registered module's keys.
void RegisterClassOf(const std::string& clsid, const std::string& modulePath) {
    std::ofstream file(std::string(getenv("XDG_CONFIG_HOME")) + "/tavrel/registry", std::ios::app);
    file << "[HKEY_CLASSES_ROOT\\CLSID\\" << clsid << "\\InprocServer32]\n@=\"" << modulePath
         << "\"\n";
}

bool IsLoaded(const char* path) {
    void* handle = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

// Empty when an object was created, else what went wrong.
std::string CreateAndRelease(const char* name) {
    IUnknown* object = nullptr;
    char why[512] = "";
    const HRESULT hr =
        TavrelCreateObject(name, IID_IUnknown, reinterpret_cast<void**>(&object), why, sizeof why);
    if (hr != S_OK || object == nullptr) {
        return std::string(name) + ": " + std::to_string(hr) + " " + why;
    }
    object->Release();
    return {};
}

// Creators of two classes against an unloader that never stops, in two rounds; between them
// nothing is created until both modules are gone, so that the second round loads them again.
// The lingering module's last Release sleeps in its own code after its count reached zero: an
// unload at that moment crashes.
TEST_F(ModuleLoading, CreationRacingUnloadNeverUsesAnUnloadedModule) {
    RegisterClassOf(kLingeringClass, TAVREL_LINGERING_MODULE_PATH);
    const struct {
        const char* name;
        const char* path;
    } classes[] = {{kLingeringClass, TAVREL_LINGERING_MODULE_PATH},
                   {"Tavrel.Record", TAVREL_MODULE_PATH}};
    // A thousand times a release's lingering, with room for a busy machine's scheduling.
    constexpr DWORD kDelayMilliseconds = 1000;
    constexpr int kCreatorsPerClass = 3;
    constexpr int kCreationsPerRound = 20;
    std::atomic<bool> creating{true};
    std::thread unloader([&] {
        while (creating.load()) {
            TavrelFreeUnusedLibrariesEx(kDelayMilliseconds);
            std::this_thread::sleep_for(100us);  // ten calls in each lingering
        }
    });
    std::vector<std::string> failures(std::size(classes) * kCreatorsPerClass);
    for (int round = 0; round < 2; ++round) {
        if (round > 0) {
            // Generous: it takes the delay, and the unloader's turn on a busy machine.
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            bool gone = false;
            while (!gone && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(10ms);
                gone = std::none_of(std::begin(classes), std::end(classes),
                                    [](const auto& entry) { return IsLoaded(entry.path); });
            }
            EXPECT_TRUE(gone) << "the idle modules were not unloaded";
        }
        std::vector<std::thread> creators;
        for (std::size_t i = 0; i < failures.size(); ++i) {
            creators.emplace_back(
                [&failure = failures[i], name = classes[i % std::size(classes)].name] {
                    for (int k = 0; k < kCreationsPerRound && failure.empty(); ++k) {
                        failure = CreateAndRelease(name);
                    }
                });
        }
        for (std::thread& creator : creators) {
            creator.join();
        }
    }
    creating.store(false);
    unloader.join();
    for (const std::string& failure : failures) {
        EXPECT_EQ(failure, "");
    }
}

TEST_F(ModuleLoading, AModuleGoesOnlyAfterAnsweringCanUnloadForTheDelay) {
    RegisterClassOf(kLingeringClass, TAVREL_LINGERING_MODULE_PATH);
    const char* path = TAVREL_LINGERING_MODULE_PATH;
    constexpr DWORD kHour = 3600 * 1000;
    constexpr DWORD kShort = 50;
    const auto pastShort = std::chrono::milliseconds(kShort) + 20ms;

    IUnknown* object = nullptr;
    char why[512] = "";
    ASSERT_EQ(TavrelCreateObject(kLingeringClass, IID_IUnknown, reinterpret_cast<void**>(&object),
                                 why, sizeof why),
              S_OK)
        << why;
    TavrelFreeUnusedLibrariesEx(0);
    EXPECT_TRUE(IsLoaded(path)) << "unloaded with an object alive";
    object->Release();

    // The first "can unload" starts the wait; the default one is long.
    TavrelFreeUnusedLibrariesEx(kHour);
    TavrelFreeUnusedLibrariesEx(kHour);
    TavrelFreeUnusedLibraries();
    EXPECT_TRUE(IsLoaded(path));
    std::this_thread::sleep_for(pastShort);
    TavrelFreeUnusedLibrariesEx(kShort);
    EXPECT_FALSE(IsLoaded(path));

    // A creation starts the wait again, however long the module was idle before it.
    ASSERT_EQ(CreateAndRelease(kLingeringClass), "");
    TavrelFreeUnusedLibrariesEx(kShort);
    std::this_thread::sleep_for(pastShort);
    ASSERT_EQ(CreateAndRelease(kLingeringClass), "");
    TavrelFreeUnusedLibrariesEx(kShort);
    EXPECT_TRUE(IsLoaded(path)) << "unloaded at the first call after a creation";
    std::this_thread::sleep_for(pastShort);
    TavrelFreeUnusedLibrariesEx(kShort);
    EXPECT_FALSE(IsLoaded(path));

    // No delay: at the first "can unload".
    ASSERT_EQ(CreateAndRelease(kLingeringClass), "");
    TavrelFreeUnusedLibrariesEx(0);
    EXPECT_FALSE(IsLoaded(path));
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

TEST_F(ModuleLoading, ANamedPipeAsTheModuleIsRefusedWithoutWaiting) {
    const TempDir dir;
    const std::string pipe = dir.File("libtavrel.so");
    ASSERT_TRUE(MakeFifo(pipe));
    const std::string clsid = "{6A3D2C11-0B7E-4F42-9C51-5E8A1F000020}";
    RegisterClassOf(clsid, pipe);
    HRESULT hr = S_OK;
    void* object = reinterpret_cast<void*>(1);
    char why[512] = "";
    EXPECT_TRUE(ReturnsWithoutAWriter(pipe, [&] {
        hr = TavrelCreateObject(clsid.c_str(), IID_IUnknown, &object, why, sizeof why);
    })) << "the creation waited on the pipe";
    EXPECT_EQ(hr, HRESULT_MOD_NOT_FOUND);
    EXPECT_EQ(object, nullptr);
    EXPECT_NE(std::string(why).find(pipe + ": not a regular file"), std::string::npos) << why;
}

// System-wide registry files that the user cannot read or that others can write block none of
// the user's own creations; a look-up that finds nothing names them.
TEST_F(ModuleLoading, SystemRegistriesThatCannotBeUsedBlockNoCreation) {
    const TempDir dir;
    const std::string notAFolder = dir.File("not-a-folder");
    WriteFileText(notAFolder, "");
    const std::string writable = dir.File("writable");
    std::filesystem::create_directories(writable + "/tavrel");
    WriteFileText(writable + "/tavrel/registry", "TAVREL-REGISTRY 1\n");
    std::filesystem::permissions(writable + "/tavrel/registry",
                                 static_cast<std::filesystem::perms>(0666));
    const ScopedEnv dirs("XDG_CONFIG_DIRS", notAFolder + ":" + writable);

    EXPECT_EQ(CreateAndRelease("Tavrel.Record"), "");
    void* object = nullptr;
    char why[1024] = "";
    EXPECT_EQ(TavrelCreateObject("Tavrel.Nothing", IID_IUnknown, &object, why, sizeof why),
              CO_E_CLASSSTRING);
    const std::string message = why;
    EXPECT_NE(message.find("no class is registered under the ProgID Tavrel.Nothing (system-wide "
                           "registry files passed over: cannot read the registry file " +
                           notAFolder + "/tavrel/registry: Not a directory; the registry file " +
                           writable +
                           "/tavrel/registry is not used: it is writable by others "
                           "(mode 0666))"),
              std::string::npos)
        << message;
}

}  // namespace
}  // namespace tavrel::testing
