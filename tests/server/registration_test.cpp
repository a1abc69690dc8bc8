// Registration of the real module into the registry file: what it writes, what unregistering
// removes, and how it treats a registry file it cannot use.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "file_size_limit.h"
#include "registry_fixture.h"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

using Registration = ContractTest;

void ExpectRegistered(const com::RegistryTree& tree, const std::string& modulePath) {
    const std::string clsid = com::GuidToString(CLSID_Record);
    const std::string libid = com::GuidToString(LIBID_TAVRELLib);
    const struct {
        std::string key;
        std::string name;
        std::string value;
    } values[] = {
        {kRoot + "Tavrel.Record.1", "", "Record Class"},
        {kRoot + "Tavrel.Record.1\\CLSID", "", clsid},
        {kRoot + "Tavrel.Record", "", "Record Class"},
        {kRoot + "Tavrel.Record\\CLSID", "", clsid},
        {kRoot + "Tavrel.Record\\CurVer", "", "Tavrel.Record.1"},
        {ClassKey(), "", "Record Class"},
        {ClassKey() + "\\ProgID", "", "Tavrel.Record.1"},
        {ClassKey() + "\\VersionIndependentProgID", "", "Tavrel.Record"},
        {ClassKey() + "\\InprocServer32", "", modulePath},
        {ClassKey() + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {ClassKey() + "\\TypeLib", "", libid},
        {LibraryKey() + "\\1.0", "", "Tavrel 1.0 Type Library"},
        {LibraryKey() + "\\1.0\\0\\linux", "", modulePath},
        {LibraryKey() + "\\1.0\\FLAGS", "", "0"},
        {LibraryKey() + "\\1.0\\HELPDIR", "", modulePath.substr(0, modulePath.rfind('/') + 1)},
        {InterfaceKey(), "", "IRecord"},
        {InterfaceKey() + "\\TypeLib", "", libid},
        {InterfaceKey() + "\\TypeLib", "Version", "1.0"},
    };
    for (const auto& entry : values) {
        EXPECT_EQ(tree.GetValue(entry.key, entry.name).value_or("<missing>"), entry.value)
            << entry.key << " " << entry.name;
    }
    EXPECT_TRUE(tree.HasKey(ClassKey() + "\\Programmable"));
}

TEST_F(Registration, WritesTheClassKeysAndTheTypeLibrary) {
    ASSERT_EQ(module->RegisterServer(), S_OK);
    ExpectRegistered(ReadRegistry(), BuiltModulePath());
    // Identifiers are written in braces with upper-case digits.
    EXPECT_NE(tavrel::testing::ReadFileText(RegistryPath())
                  .find("{08900676-8FC6-4038-B328-299025EF4773}"),
              std::string::npos);
}

TEST_F(Registration, RegisteringTwiceChangesNothingAndRenewsTheClassKey) {
    ASSERT_EQ(module->RegisterServer(), S_OK);
    const std::string once = tavrel::testing::ReadFileText(RegistryPath());
    ASSERT_EQ(module->RegisterServer(), S_OK);
    EXPECT_EQ(tavrel::testing::ReadFileText(RegistryPath()), once);

    // The class key is rewritten from scratch: a stale subkey goes.
    com::RegistryTree tree = ReadRegistry();
    tree.SetValue(ClassKey() + "\\Stale", "", "left over");
    tavrel::testing::WriteFileText(RegistryPath(), tree.Serialize());
    ASSERT_EQ(module->RegisterServer(), S_OK);
    EXPECT_FALSE(ReadRegistry().HasKey(ClassKey() + "\\Stale"));
}

TEST_F(Registration, UnregisteringRemovesOnlyWhatRegistrationWrote) {
    ASSERT_EQ(module->RegisterServer(), S_OK);
    com::RegistryTree tree = ReadRegistry();
    tree.SetValue(kRoot + "Tavrel.Record\\Extra", "", "another program's");
    tree.SetValue(kRoot + "CLSID\\{00000000-0000-0000-0000-000000000001}", "", "another class");
    tavrel::testing::WriteFileText(RegistryPath(), tree.Serialize());

    EXPECT_EQ(module->UnregisterServer(), S_OK);
    tree = ReadRegistry();
    EXPECT_FALSE(tree.HasKey(kRoot + "Tavrel.Record.1"));
    EXPECT_FALSE(tree.HasKey(ClassKey()));
    EXPECT_FALSE(tree.HasKey(LibraryKey()));
    EXPECT_FALSE(tree.HasKey(InterfaceKey()));
    EXPECT_TRUE(tree.HasKey(kRoot + "CLSID"));
    EXPECT_TRUE(tree.HasKey(kRoot + "CLSID\\{00000000-0000-0000-0000-000000000001}"));
    EXPECT_TRUE(tree.HasKey(kRoot + "Tavrel.Record\\Extra"));
    EXPECT_FALSE(tree.HasKey(kRoot + "Tavrel.Record\\CLSID"));
    EXPECT_FALSE(tree.HasKey(kRoot + "Tavrel.Record\\CurVer"));
}

TEST_F(Registration, UnregisteringWhatWasNeverRegisteredSucceedsAndWritesNothing) {
    EXPECT_EQ(module->UnregisterServer(), S_OK);
    EXPECT_FALSE(fs::exists(RegistryPath()));
    ASSERT_EQ(module->RegisterServer(), S_OK);
    EXPECT_EQ(module->UnregisterServer(), S_OK);
    EXPECT_EQ(module->UnregisterServer(), S_OK);
}

// A path is recorded as the file system has it: quotes and spaces as they are, and a folder name
// that is not UTF-8 ("café" in Latin-1) by its bytes. Late binding finds the type library
// through the recorded path.
TEST(RegistrationPath, AModulePathIsRecordedByItsOwnBytes) {
    for (const std::string folderName : {"it's a \"folder\" with spaces", "caf\xe9"}) {
        SCOPED_TRACE(folderName);
        PrivateRegistry registry;
        const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/" + folderName;
        fs::create_directories(folder);
        const std::string copy = folder + "/lib tavrel's.so";
        fs::copy_file(BuiltModulePath(), copy);

        std::string error;
        auto module = ServerModule::Load(copy, error);
        ASSERT_NE(module, nullptr) << error;
        ASSERT_EQ(module->RegisterServer(), S_OK);
        ExpectRegistered(ReadRegistry(), copy);

        Ref<IClassFactory> factory;
        ASSERT_EQ(module->GetClassObject(CLSID_Record, IID_IClassFactory, factory.Out()), S_OK);
        Ref<IDispatch> dispatch;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, dispatch.Out()), S_OK);
        OleText name(u"PausePlay");
        LPOLESTR names[] = {name.get()};
        DISPID id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, 5);
        dispatch.Reset();
        factory.Reset();
        EXPECT_EQ(module->UnregisterServer(), S_OK);
        const com::RegistryTree tree = ReadRegistry();
        EXPECT_FALSE(tree.HasKey(ClassKey()));
        EXPECT_FALSE(tree.HasKey(LibraryKey()));
    }
}

// The class keys and the type library are written together: when the type library cannot be
// registered (here its module's file went away after loading), nothing is.
TEST(RegistrationPath, AFailingRegistrationLeavesNoKeysBehind) {
    PrivateRegistry registry;
    const std::string copy = std::string(std::getenv("XDG_CONFIG_HOME")) + "/moved.so";
    fs::copy_file(BuiltModulePath(), copy);
    std::string error;
    auto module = ServerModule::Load(copy, error);
    ASSERT_NE(module, nullptr) << error;
    fs::remove(copy);
    fs::create_directories(fs::path(RegistryPath()).parent_path());
    const std::string before = "TAVREL-REGISTRY 1\n[" + kRoot + "Other]\n@=\"kept\"\n";
    tavrel::testing::WriteFileText(RegistryPath(), before);

    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(FAILED(module->RegisterServer()));
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("nothing was registered"), std::string::npos) << message;
    EXPECT_EQ(tavrel::testing::ReadFileText(RegistryPath()), before);
}

class UnusableRegistry : public ContractTest {
  protected:
    void SetUp() override {
        ContractTest::SetUp();
        fs::create_directories(fs::path(RegistryPath()).parent_path());
    }

    // Registration and unregistration fail with `expected` and a message naming the file; the
    // file is left as it was.
    void ExpectRefused(HRESULT expected, const std::string& messagePart) {
        for (const bool registering : {true, false}) {
            SCOPED_TRACE(registering ? "registering" : "unregistering");
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(registering ? module->RegisterServer() : module->UnregisterServer(),
                      expected);
            const std::string message = ::testing::internal::GetCapturedStderr();
            EXPECT_NE(message.find(RegistryPath()), std::string::npos) << message;
            EXPECT_NE(message.find(messagePart), std::string::npos) << message;
        }
    }
};

TEST_F(UnusableRegistry, ACorruptFileIsReportedWithItsLineAndKept) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"not a registry\n", "line 1"},
        {"TAVREL-REGISTRY 1\n@=\"value before any key\"\n", "line 2"},
        {"TAVREL-REGISTRY 1\n[HKEY_LOCAL_MACHINE\\Software]\n", "line 2"},
        {"TAVREL-REGISTRY 1\n[HKEY_CLASSES_ROOT\\a]\n@=\"unterminated\n", "line 3"},
        {"TAVREL-REGISTRY 1\n[HKEY_CLASSES_ROOT\\a]\n@=\"x\"\n@=\"y\"\n", "line 4"},
        {"TAVREL-REGISTRY 1\n[HKEY_CLASSES_ROOT\\a]\n\"name\"=\"bad \\q escape\"\n", "line 3"},
        {"TAVREL-REGISTRY 1\n[HKEY_CLASSES_ROOT\\\\a]\n", "line 2"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        tavrel::testing::WriteFileText(RegistryPath(), entry.text);
        ExpectRefused(REGDB_E_INVALIDVALUE, entry.problem);
        EXPECT_EQ(tavrel::testing::ReadFileText(RegistryPath()), entry.text);
    }
}

TEST_F(UnusableRegistry, AFileThatCannotBeReadIsReportedAndKept) {
    // A folder where the file should be: reading fails even for the superuser.
    fs::create_directories(RegistryPath());
    tavrel::testing::WriteFileText(RegistryPath() + "/inside", "kept");
    ExpectRefused(REGDB_E_READREGDB, "cannot read");
    EXPECT_EQ(tavrel::testing::ReadFileText(RegistryPath() + "/inside"), "kept");
}

TEST_F(UnusableRegistry, LateBindingReportsTheRegistryAccess) {
    ASSERT_EQ(module->RegisterServer(), S_OK);
    tavrel::testing::WriteFileText(RegistryPath(), "damaged\n");
    Ref<IDispatch> dispatch;
    Create(IID_IDispatch, dispatch);
    ITypeInfo* info = nullptr;
    EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &info), TYPE_E_REGISTRYACCESS);
    EXPECT_EQ(info, nullptr);
}

TEST_F(UnusableRegistry, UnregisteringReportsARegistryThatCannotBeUpdated) {
    const std::string lockPath = RegistryPath() + ".lock";
    const struct {
        const char* what;
        std::function<void(std::optional<ScopedFileSizeLimit>&)> block;
        HRESULT expected;
        const char* message;
    } cases[] = {
        {"a lock file that cannot be opened",
         [&](std::optional<ScopedFileSizeLimit>&) {
             fs::remove(lockPath);
             fs::create_directory(lockPath);
         },
         REGDB_E_WRITEREGDB, "cannot open the lock file"},
        // (Its message cannot be captured: stderr is captured in a file.)
        {"a full disk",
         [](std::optional<ScopedFileSizeLimit>& limit) {
             limit.emplace(0);
             ASSERT_TRUE(limit->Active());
         },
         REGDB_E_WRITEREGDB, ""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        ASSERT_EQ(module->RegisterServer(), S_OK);
        const std::string registered = tavrel::testing::ReadFileText(RegistryPath());
        std::optional<ScopedFileSizeLimit> limit;
        entry.block(limit);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(module->UnregisterServer(), entry.expected);
        const std::string message = ::testing::internal::GetCapturedStderr();
        limit.reset();
        fs::remove_all(lockPath);
        EXPECT_NE(message.find(entry.message), std::string::npos) << message;
        EXPECT_EQ(tavrel::testing::ReadFileText(RegistryPath()), registered);
        // No temporary file is left behind.
        for (const auto& file : fs::directory_iterator(fs::path(RegistryPath()).parent_path())) {
            EXPECT_EQ(file.path(), RegistryPath());
        }
    }
    // Once the registry can be updated again, unregistering removes what was registered.
    EXPECT_EQ(module->UnregisterServer(), S_OK);
    EXPECT_FALSE(ReadRegistry().HasKey(ClassKey()));
}

TEST(RegistrationFolder, AConfigFolderThatCannotBeMadeIsReported) {
    PrivateRegistry registry;
    const std::string blocker = std::string(std::getenv("XDG_CONFIG_HOME")) + "/file";
    tavrel::testing::WriteFileText(blocker, "a file, not a folder");
    setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    std::string error;
    auto module = ServerModule::Load(BuiltModulePath(), error);
    ASSERT_NE(module, nullptr) << error;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(module->RegisterServer(), REGDB_E_WRITEREGDB);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot create the folder"),
              std::string::npos);
    EXPECT_EQ(tavrel::testing::ReadFileText(blocker), "a file, not a folder");
}

}  // namespace
}  // namespace tavrel::testing
