// The objects that reach the machine: Scripting.FileSystemObject on a temporary folder,
// WScript.Shell's environment and commands, and WScript's streams.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <sstream>

#include "scoped_env.h"
#include "script_run.h"
#include "script_syntax.h"
#include "temp_dir.h"

namespace tavrel::script {
namespace {

Outcome RunWithInput(const std::string& source, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    HostContext context{"test.vbs", {}, &out, &err, {}};
    context.in = &in;
    Interpreter interpreter(std::move(context));
    const int code = interpreter.Run(Parse(source));
    return {code, out.str(), err.str()};
}

TEST(ScriptSystemObjects, FileSystemObjectWritesReadsAndWalksFolders) {
    const tavrel::testing::TempDir folder;
    const std::string base = folder.path().string();
    const Outcome run = RunScript(
        "Set fso = CreateObject(\"Scripting.FileSystemObject\")\n"
        "base = \"" +
            base +
            "\"\n"
            "p = fso.BuildPath(base, \"take.txt\")\n"
            "WScript.Echo fso.GetFileName(p), fso.GetBaseName(p), fso.GetExtensionName(p), "
            "fso.GetParentFolderName(p) = base\n"
            "Set ts = fso.CreateTextFile(p, True)\nts.WriteLine \"one\"\nts.Write "
            "\"tw\xC3\xB6\"\nts.Close\n"
            "Set ts = fso.OpenTextFile(p, 8)\nts.WriteLine\nts.WriteLine \"three\"\nts.Close\n"
            "Set ts = fso.OpenTextFile(p)\nDo Until ts.AtEndOfStream\nWScript.Echo ts.Line & \":\" "
            "& "
            "ts.ReadLine\nLoop\nts.Close\n"
            "WScript.Echo fso.FileExists(p), fso.FolderExists(base), fso.GetFile(p).Size\n"
            "fso.CreateFolder base & \"/sub\"\nfso.CopyFile p, base & \"/sub/\"\n"
            "For Each f In fso.GetFolder(base & \"/sub\").Files\nWScript.Echo f.Name, "
            "TypeName(f)\nNext\n"
            "WScript.Echo fso.GetFolder(base).SubFolders.Count, fso.GetFolder(base).Files.Count\n"
            "fso.DeleteFolder base & \"/sub\"\nWScript.Echo fso.FolderExists(base & \"/sub\")\n"
            "On Error Resume Next\nSet ts = fso.OpenTextFile(base & \"/none.txt\")\n"
            "WScript.Echo Err.Number\nErr.Clear\nfso.CreateFolder base\nWScript.Echo Err.Number\n"
            "Err.Clear\nSet ts = fso.OpenTextFile(p)\nts.ReadAll\nx = ts.ReadLine\nWScript.Echo "
            "Err.Number\n"
            "Err.Clear\nts.Close\nts.Write \"x\"\nWScript.Echo Err.Number\n",
        {}, {});
    EXPECT_EQ(
        run.out,
        "take.txt take txt -1\n1:one\n2:tw\xC3\xB6\n3:three\n-1 -1 15\ntake.txt File\n1 1\n0\n"
        "53\n58\n62\n5\n")
        << run.err;
}

TEST(ScriptSystemObjects, ShellHasTheEnvironmentAndRunsCommands) {
    const tavrel::testing::ScopedEnv variable("TAVREL_SCRIPT_TEST", "value");
    const Outcome run = RunScript(
        "Set sh = CreateObject(\"WScript.Shell\")\n"
        "WScript.Echo "
        "sh.ExpandEnvironmentStrings(\"%TAVREL_SCRIPT_TEST%|%NO_SUCH_VARIABLE_X%|%\")\n"
        "WScript.Echo sh.Environment(\"Process\")(\"TAVREL_SCRIPT_TEST\")\n"
        "WScript.Echo sh.Run(\"sh -c \"\"exit 3\"\"\", 0, True)\n",
        {}, {});
    EXPECT_EQ(run.out, "value|%NO_SUCH_VARIABLE_X%|%\nvalue\n3\n") << run.err;
}

TEST(ScriptSystemObjects, NetworkNamesTheUserAndTheMachine) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string computer = std::string(host).substr(0, std::string(host).find('.'));
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    const Outcome run = RunScript(
        "Set net = CreateObject(\"WScript.Network\")\n"
        "WScript.Echo net.UserName & \"|\" & net.ComputerName & \"|\" & net.UserDomain\n"
        "On Error Resume Next\n"
        "net.MapNetworkDrive \"Z:\", \"\\\\server\\share\"\n"
        "WScript.Echo Err.Number\n");
    EXPECT_EQ(run.out, std::string(user->pw_name) + "|" + computer + "|" + computer + "\n438\n")
        << run.err;
}

// In a chroot no mount is listed for its "/", so the file system's name may be empty there.
TEST(ScriptSystemObjects, TheOneDriveIsTheRoot) {
    const Outcome run = RunScript(
        "Set fso = CreateObject(\"Scripting.FileSystemObject\")\n"
        "WScript.Echo fso.Drives.Count, TypeName(fso.Drives.Item(\"/\"))\n"
        "For Each d In fso.Drives\n"
        "  WScript.Echo d.Path, d.DriveLetter = \"\", d.DriveType, d.IsReady, d.RootFolder.Path\n"
        "  WScript.Echo d.TotalSize >= d.FreeSpace, d.FreeSpace >= d.AvailableSpace, "
        "d.TotalSize > 0, VarType(d.FileSystem) = vbString\n"
        "Next\n"
        "WScript.Echo fso.GetDrive(\"/\") & \"|\" & fso.DriveExists(\"/\")\n"
        "On Error Resume Next\n"
        "Set c = fso.GetDrive(\"C:\")\n"
        "WScript.Echo Err.Number, Err.Description\n");
    EXPECT_EQ(run.out, "1 Drive\n/ -1 2 -1 /\n-1 -1 -1 -1\n/|True\n68 Device unavailable\n")
        << run.err;
}

TEST(ScriptSystemObjects, GetObjectNamesWhatLinuxLacks) {
    const struct {
        const char* call;
        const char* description;
    } cases[] = {
        {"GetObject(\"winmgmts:\\\\.\\root\\cimv2\")", "WMI (winmgmts:) is not available on Linux"},
        {"WScript.GetObject(\"WinMgmts:{impersonationLevel=impersonate}\")",
         "WMI (winmgmts:) is not available on Linux"},
        {"GetObject(, \"Excel.Application\")", "Linux has no running objects"},
        {"GetObject(\"/tmp/book.xls\")", "Linux has no running objects"},
    };
    for (const auto& entry : cases) {
        const Outcome handled =
            RunScript(std::string("On Error Resume Next\nSet x = ") + entry.call +
                      "\nWScript.Echo Err.Number, Err.Description\n");
        EXPECT_EQ(handled.out.substr(0, 4), "429 ") << entry.call;
        EXPECT_NE(handled.out.find(entry.description), std::string::npos) << handled.out;
        const Outcome unhandled = RunScript(std::string("Set x = ") + entry.call + "\n");
        EXPECT_EQ(unhandled.code, 1) << entry.call;
        EXPECT_NE(unhandled.err.find(
                      std::string("Microsoft VBScript runtime error: ActiveX component can't "
                                  "create object: ") +
                      entry.description),
                  std::string::npos)
            << unhandled.err;
    }
}

TEST(ScriptSystemObjects, AHostThatDoesNotTrustTheScriptGivesNoFilesOrPrograms) {
    std::ostringstream out;
    std::ostringstream err;
    HostContext context{"test.vbs", {}, &out, &err, {}};
    context.systemAccess = false;
    Interpreter interpreter(std::move(context));
    const int code =
        interpreter.Run(Parse("Set d = CreateObject(\"Scripting.Dictionary\")\n"
                              "Set fso = CreateObject(\"Scripting.FileSystemObject\")\n"));
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.str().find(
                  "(2, 1) Microsoft VBScript runtime error: ActiveX component can't create object"),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("not available to this host"), std::string::npos) << err.str();
}

TEST(ScriptSystemObjects, WScriptStreamsReadAndWrite) {
    const Outcome run = RunWithInput(
        "WScript.StdOut.Write \"a\"\nWScript.StdOut.WriteLine \"b\"\n"
        "WScript.Echo WScript.StdIn.ReadLine, WScript.StdIn.Read(2), WScript.StdIn.AtEndOfLine\n"
        "WScript.Echo WScript.StdIn.ReadAll, WScript.StdIn.AtEndOfStream\n"
        "WScript.StdErr.WriteLine \"to the error stream\"\n"
        "WScript.Echo WScript.ScriptName, WScript.Name\n",
        "first\nxyz\nrest");
    EXPECT_EQ(run.out, "ab\nfirst xy 0\nz\nrest -1\ntest.vbs Windows Script Host\n") << run.err;
    EXPECT_EQ(run.err, "to the error stream\n");
}

}  // namespace
}  // namespace tavrel::script
