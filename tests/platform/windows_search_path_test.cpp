// Which folders of a Windows PATH the loader goes on to: absolute ones only.
#include <gtest/gtest.h>

#include "windows_search_path.h"

namespace tavrel {
namespace {

TEST(WindowsSearchPath, KeepsOnlyFoldersThatNoCurrentFolderChanges) {
    struct Case {
        const wchar_t* list;
        std::vector<std::wstring> folders;
    };
    const Case cases[] = {
        {L"", {}},
        {L";;", {}},
        {L"C:\\Tools;D:/lib", {L"C:\\Tools", L"D:/lib"}},
        {L".;..;bin;.\\lib", {}},
        {L"C:relative;\\rooted;C:", {}},
        {L"\\\\server\\share\\dlls;\\\\", {L"\\\\server\\share\\dlls"}},
        {L"C:\\Tools\\\\;C:\\", {L"C:\\Tools", L"C:\\"}},
        {L"\"C:\\Program Files\\x;y\";C:\\z", {L"C:\\Program Files\\x;y", L"C:\\z"}},
        {L"  ;C:\\a;;.;C:\\b", {L"C:\\a", L"C:\\b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AbsoluteSearchFolders(c.list), c.folders)
            << "PATH=" << std::string(c.list, c.list + std::wcslen(c.list));
    }
}

}  // namespace
}  // namespace tavrel
