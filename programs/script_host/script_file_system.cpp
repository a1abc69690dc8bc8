// Scripting.FileSystemObject on Linux paths: names and paths, files and folders with their
// collections, and TextStreams to read, write and append.
#include <sys/stat.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "script_builtin_arguments.h"
#include "script_dates.h"
#include "script_drives.h"
#include "script_host_arguments.h"
#include "script_host_objects_factory.h"
#include "script_names.h"
#include "script_text_stream.h"

namespace tavrel::script {
namespace {

namespace fs = std::filesystem;

bool TruthOfArgument(const std::vector<Value>& arguments, std::size_t index, bool fallback) {
    if (index >= arguments.size() || arguments[index].IsMissing()) {
        return fallback;
    }
    bool truth = fallback;
    if (!ToTruth(arguments[index], truth)) {
        throw HostError(13);
    }
    return truth;
}

long long WholeOfArgument(const std::vector<Value>& arguments, std::size_t index,
                          long long fallback) {
    if (index >= arguments.size() || arguments[index].IsMissing()) {
        return fallback;
    }
    long long whole = 0;
    if (!ToWholeNumber(arguments[index], whole)) {
        throw HostError(13);
    }
    return whole;
}

// A file's time as a local date.
Value LocalDate(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    double date = 0;
    DateFromParts({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec},
                  date);
    return Value::Date(date);
}

std::string Absolute(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path.empty() ? "." : path, error);
    return (error ? fs::path(path) : absolute).lexically_normal().string();
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string NameOfPath(const std::string& path) {
    const std::string trimmed = WithoutTrailingSlash(path);
    if (trimmed == "/") {
        return "";
    }
    return trimmed.substr(trimmed.find_last_of('/') + 1);
}

std::string ParentOfPath(const std::string& path) {
    const std::string trimmed = WithoutTrailingSlash(path);
    const std::size_t slash = trimmed.find_last_of('/');
    if (slash == std::string::npos || trimmed == "/") {
        return "";
    }
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

// What a failed file operation is to the script.
[[noreturn]] void FileError(const std::error_code& error, const char* member) {
    if (error == std::errc::no_such_file_or_directory) {
        throw HostError(53, member);
    }
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        throw HostError(70, member);
    }
    if (error == std::errc::file_exists || error == std::errc::directory_not_empty) {
        throw HostError(58, member);
    }
    throw HostError(76, member);
}

NativeObject* NewFile(const std::string& path);
NativeObject* NewFolder(const std::string& path);

Value OpenText(const std::string& path, long long mode, bool create, const char* member) {
    std::error_code error;
    const bool exists = fs::exists(path, error);
    if (mode == 1) {  // ForReading
        if (!exists) {
            throw HostError(53, member);
        }
        auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
        if (!*in) {
            throw HostError(70, member);
        }
        return ValueOfNative(NewTextStream(std::move(in)));
    }
    if (mode != 2 && mode != 8) {
        throw HostError(5, member);
    }
    if (!exists && !create) {
        throw HostError(53, member);
    }
    if (!ParentOfPath(Absolute(path)).empty() && !fs::is_directory(ParentOfPath(Absolute(path)))) {
        throw HostError(76, member);
    }
    auto out = std::make_unique<std::ofstream>(
        path, std::ios::binary | (mode == 8 ? std::ios::app : std::ios::trunc));
    if (!*out) {
        throw HostError(70, member);
    }
    return ValueOfNative(NewTextStream(std::move(out)));
}

// A folder's Files or SubFolders.
class Collection final : public NativeObject {
  public:
    Collection(std::vector<std::string> paths, bool files)
        : m_paths(std::move(paths)), m_files(files) {}
    std::string TypeName() const override { return m_files ? "Files" : "Folders"; }
    DISPID Find(std::string_view name) const override {
        const std::string lower = Lower(name);
        return lower == "item"       ? 0
               : lower == "count"    ? 1
               : lower == "_newenum" ? -4
                                     : DISPID_UNKNOWN;
    }
    Value Call(DISPID id, WORD, std::vector<Value>& arguments) override {
        if (id == 1) {
            return Value::Long(static_cast<LONG>(m_paths.size()));
        }
        if (id == -4) {
            std::vector<Value> items;
            for (const std::string& path : m_paths) {
                items.push_back(Item(path));
            }
            return OneDimensional(std::move(items));
        }
        if (id == 0) {
            const std::string name = TextOfArgument<std::string>(arguments, 0, "Item");
            for (const std::string& path : m_paths) {
                if (NameOfPath(path) == name) {
                    return Item(path);
                }
            }
            throw HostError(m_files ? 53 : 76, name);
        }
        throw HostError(438);
    }

  private:
    Value Item(const std::string& path) const {
        return ValueOfNative(m_files ? NewFile(path) : NewFolder(path));
    }
    std::vector<std::string> m_paths;
    bool m_files;
};

enum : DISPID {
    kName = DISPID_VALUE,
    kPath = 1,
    kSize,
    kDateLastModified,
    kDateCreated,
    kDateLastAccessed,
    kParentFolder,
    kAttributes,
    kDelete,
    kCopy,
    kMove,
    kOpenAsTextStream,
    kFiles,
    kSubFolders,
    kIsRootFolder,
    kCreateTextFile,
    kType,
    kShortName,
    kShortPath,
    kDrive,
};

constexpr NativeObject::Member kItemMembers[] = {
    {"name", kName},
    {"path", kPath},
    {"size", kSize},
    {"datelastmodified", kDateLastModified},
    {"datecreated", kDateCreated},
    {"datelastaccessed", kDateLastAccessed},
    {"parentfolder", kParentFolder},
    {"attributes", kAttributes},
    {"delete", kDelete},
    {"copy", kCopy},
    {"move", kMove},
    {"openastextstream", kOpenAsTextStream},
    {"files", kFiles},
    {"subfolders", kSubFolders},
    {"isrootfolder", kIsRootFolder},
    {"createtextfile", kCreateTextFile},
    {"type", kType},
    {"shortname", kShortName},
    {"shortpath", kShortPath},
    {"drive", kDrive},
};

// A File or a Folder.
class Item final : public NativeObject {
  public:
    Item(std::string path, bool folder) : m_path(std::move(path)), m_folder(folder) {}
    std::string TypeName() const override { return m_folder ? "Folder" : "File"; }

    Value Call(DISPID id, WORD flags, std::vector<Value>& arguments) override {
        std::error_code error;
        struct stat status {};
        const auto stated = [&] {
            if (::stat(m_path.c_str(), &status) != 0) {
                throw HostError(m_folder ? 76 : 53, m_path);
            }
        };
        switch (id) {
            case kName:
                if ((flags & DISPATCH_PROPERTYPUT) != 0) {
                    const std::string renamed = ParentOfPath(m_path) + "/" +
                                                TextOfArgument<std::string>(arguments, 0, "Name");
                    fs::rename(m_path, renamed, error);
                    if (error) {
                        FileError(error, "Name");
                    }
                    m_path = renamed;
                    return Value();
                }
                return Value::Text(NameOfPath(m_path));
            case kPath:
            case kShortPath:
                return Value::Text(m_path);
            case kShortName:
                return Value::Text(NameOfPath(m_path));
            case kSize: {
                stated();
                if (!m_folder) {
                    return Value::Whole(static_cast<long long>(status.st_size));
                }
                long long total = 0;
                for (const auto& entry : fs::recursive_directory_iterator(m_path, error)) {
                    std::error_code ignored;
                    if (entry.is_regular_file(ignored)) {
                        total += static_cast<long long>(entry.file_size(ignored));
                    }
                }
                return Value::Whole(total);
            }
            case kDateLastModified:
                stated();
                return LocalDate(status.st_mtime);
            case kDateCreated:
                stated();
                return LocalDate(status.st_ctime);
            case kDateLastAccessed:
                stated();
                return LocalDate(status.st_atime);
            case kParentFolder: {
                const std::string parent = ParentOfPath(m_path);
                if (parent.empty()) {
                    return Value::Nothing();
                }
                return ValueOfNative(NewFolder(parent));
            }
            case kAttributes:
                stated();
                // Directory 16, Archive 32 for files, ReadOnly 1 without write permission.
                return Value::Integer(static_cast<SHORT>(
                    (m_folder ? 16 : 32) + ((status.st_mode & S_IWUSR) == 0 ? 1 : 0)));
            case kDelete:
                if (m_folder ? fs::remove_all(m_path, error) == 0 : !fs::remove(m_path, error)) {
                    FileError(
                        error ? error : std::make_error_code(std::errc::no_such_file_or_directory),
                        "Delete");
                }
                return Value();
            case kCopy:
            case kMove: {
                std::string target =
                    TextOfArgument<std::string>(arguments, 0, id == kCopy ? "Copy" : "Move");
                if (fs::is_directory(target, error)) {
                    target = WithoutTrailingSlash(target) + "/" + NameOfPath(m_path);
                }
                if (id == kMove) {
                    fs::rename(m_path, target, error);
                    if (!error) {
                        m_path = target;
                    }
                } else {
                    const bool overwrite = TruthOfArgument(arguments, 1, true);
                    fs::copy(m_path, target,
                             (overwrite ? fs::copy_options::overwrite_existing
                                        : fs::copy_options::none) |
                                 fs::copy_options::recursive,
                             error);
                }
                if (error) {
                    FileError(error, id == kCopy ? "Copy" : "Move");
                }
                return Value();
            }
            case kOpenAsTextStream:
                return OpenText(m_path, WholeOfArgument(arguments, 0, 1), true, "OpenAsTextStream");
            case kFiles:
            case kSubFolders: {
                std::vector<std::string> paths;
                for (const auto& entry : fs::directory_iterator(m_path, error)) {
                    std::error_code ignored;
                    if (entry.is_directory(ignored) == (id == kSubFolders)) {
                        paths.push_back(entry.path().string());
                    }
                }
                if (error) {
                    throw HostError(76, m_path);
                }
                std::sort(paths.begin(), paths.end());
                return ValueOfNative(new Collection(std::move(paths), id == kFiles));
            }
            case kIsRootFolder:
                return Value::Boolean(m_path == "/");
            case kCreateTextFile: {
                const std::string path =
                    WithoutTrailingSlash(m_path) + "/" +
                    TextOfArgument<std::string>(arguments, 0, "CreateTextFile");
                if (!TruthOfArgument(arguments, 1, true) && fs::exists(path, error)) {
                    throw HostError(58, path);
                }
                return OpenText(path, 2, true, "CreateTextFile");
            }
            case kType:
                return Value::Text(m_folder ? "File folder" : "File");
            case kDrive:
                return Value::Text("");
            default:
                throw HostError(438);
        }
    }

  protected:
    std::span<const Member> Members() const override { return kItemMembers; }

  private:
    std::string m_path;
    bool m_folder;
};

NativeObject* NewFile(const std::string& path) {
    return new Item(Absolute(path), false);
}

NativeObject* NewFolder(const std::string& path) {
    return new Item(WithoutTrailingSlash(Absolute(path)), true);
}

enum : DISPID {
    kBuildPath = 1,
    kGetFileName,
    kGetBaseName,
    kGetExtensionName,
    kGetParentFolderName,
    kGetAbsolutePathName,
    kGetDriveName,
    kGetTempName,
    kFileExists,
    kFolderExists,
    kDriveExists,
    kCreateFolder,
    kDeleteFile,
    kDeleteFolder,
    kCopyFile,
    kMoveFile,
    kCopyFolder,
    kMoveFolder,
    kOpenTextFile,
    kCreateTextFileFs,
    kGetFile,
    kGetFolder,
    kGetSpecialFolder,
    kGetStandardStream,
    kGetDrive,
    kDrives,
};

constexpr NativeObject::Member kFsMembers[] = {
    {"buildpath", kBuildPath},
    {"getfilename", kGetFileName},
    {"getbasename", kGetBaseName},
    {"getextensionname", kGetExtensionName},
    {"getparentfoldername", kGetParentFolderName},
    {"getabsolutepathname", kGetAbsolutePathName},
    {"getdrivename", kGetDriveName},
    {"gettempname", kGetTempName},
    {"fileexists", kFileExists},
    {"folderexists", kFolderExists},
    {"driveexists", kDriveExists},
    {"createfolder", kCreateFolder},
    {"deletefile", kDeleteFile},
    {"deletefolder", kDeleteFolder},
    {"copyfile", kCopyFile},
    {"movefile", kMoveFile},
    {"copyfolder", kCopyFolder},
    {"movefolder", kMoveFolder},
    {"opentextfile", kOpenTextFile},
    {"createtextfile", kCreateTextFileFs},
    {"getfile", kGetFile},
    {"getfolder", kGetFolder},
    {"getspecialfolder", kGetSpecialFolder},
    {"getstandardstream", kGetStandardStream},
    {"getdrive", kGetDrive},
    {"drives", kDrives},
};

class FileSystem final : public NativeObject {
  public:
    std::string TypeName() const override { return "FileSystemObject"; }

    Value Call(DISPID id, WORD, std::vector<Value>& arguments) override {
        std::error_code error;
        const auto path = [&](const char* member) {
            return TextOfArgument<std::string>(arguments, 0, member);
        };
        switch (id) {
            case kBuildPath: {
                std::string base = path("BuildPath");
                const std::string name = TextOfArgument<std::string>(arguments, 1, "BuildPath");
                if (base.empty()) {
                    return Value::Text(name);
                }
                if (base.back() != '/' && (name.empty() || name.front() != '/')) {
                    base += "/";
                }
                return Value::Text(base + name);
            }
            case kGetFileName:
                return Value::Text(NameOfPath(path("GetFileName")));
            case kGetBaseName:
            case kGetExtensionName: {
                const std::string name = NameOfPath(path("GetBaseName"));
                const std::size_t dot = name.find_last_of('.');
                if (id == kGetBaseName) {
                    return Value::Text(dot == std::string::npos ? name : name.substr(0, dot));
                }
                return Value::Text(dot == std::string::npos ? "" : name.substr(dot + 1));
            }
            case kGetParentFolderName:
                return Value::Text(ParentOfPath(path("GetParentFolderName")));
            case kGetAbsolutePathName:
                return Value::Text(Absolute(path("GetAbsolutePathName")));
            case kGetDriveName:
                return Value::Text("");
            case kGetTempName: {
                static thread_local std::mt19937 random(std::random_device{}());
                char name[16];
                std::snprintf(name, sizeof name, "rad%05X.tmp",
                              static_cast<unsigned>(random() & 0xFFFFF));
                return Value::Text(name);
            }
            case kFileExists:
                return Value::Boolean(fs::is_regular_file(path("FileExists"), error));
            case kFolderExists:
                return Value::Boolean(fs::is_directory(path("FolderExists"), error));
            case kDriveExists:
                return Value::Boolean(path("DriveExists") == "/");
            case kCreateFolder: {
                const std::string folder = path("CreateFolder");
                if (fs::exists(folder, error)) {
                    throw HostError(58, folder);
                }
                if (!fs::create_directory(folder, error)) {
                    FileError(error == std::errc::no_such_file_or_directory
                                  ? std::make_error_code(std::errc::not_a_directory)
                                  : error,
                              "CreateFolder");
                }
                return ValueOfNative(NewFolder(folder));
            }
            case kDeleteFile:
            case kDeleteFolder: {
                const std::string target = path(id == kDeleteFile ? "DeleteFile" : "DeleteFolder");
                const bool isFolder = fs::is_directory(target, error);
                if (!fs::exists(target, error) || isFolder != (id == kDeleteFolder)) {
                    throw HostError(id == kDeleteFile ? 53 : 76, target);
                }
                if (isFolder) {
                    fs::remove_all(target, error);
                } else {
                    fs::remove(target, error);
                }
                if (error) {
                    FileError(error, "Delete");
                }
                return Value();
            }
            case kCopyFile:
            case kCopyFolder:
            case kMoveFile:
            case kMoveFolder: {
                const std::string source = path("Copy");
                std::string target = TextOfArgument<std::string>(arguments, 1, "Copy");
                const bool folder = id == kCopyFolder || id == kMoveFolder;
                if (!fs::exists(source, error) || fs::is_directory(source, error) != folder) {
                    throw HostError(folder ? 76 : 53, source);
                }
                if (!target.empty() && target.back() == '/') {
                    target += NameOfPath(source);
                }
                if (id == kMoveFile || id == kMoveFolder) {
                    if (fs::exists(target, error)) {
                        throw HostError(58, target);
                    }
                    fs::rename(source, target, error);
                } else {
                    const bool overwrite = TruthOfArgument(arguments, 2, true);
                    if (!overwrite && fs::exists(target, error)) {
                        throw HostError(58, target);
                    }
                    fs::copy(source, target,
                             fs::copy_options::overwrite_existing | fs::copy_options::recursive,
                             error);
                }
                if (error) {
                    FileError(error, "Copy");
                }
                return Value();
            }
            case kOpenTextFile:
                return OpenText(path("OpenTextFile"), WholeOfArgument(arguments, 1, 1),
                                TruthOfArgument(arguments, 2, false), "OpenTextFile");
            case kCreateTextFileFs: {
                const std::string file = path("CreateTextFile");
                if (!TruthOfArgument(arguments, 1, true) && fs::exists(file, error)) {
                    throw HostError(58, file);
                }
                return OpenText(file, 2, true, "CreateTextFile");
            }
            case kGetFile: {
                const std::string file = path("GetFile");
                if (!fs::is_regular_file(file, error)) {
                    throw HostError(53, file);
                }
                return ValueOfNative(NewFile(file));
            }
            case kGetFolder: {
                const std::string folder = path("GetFolder");
                if (!fs::is_directory(folder, error)) {
                    throw HostError(76, folder);
                }
                return ValueOfNative(NewFolder(folder));
            }
            case kGetSpecialFolder: {
                // WindowsFolder, SystemFolder and TemporaryFolder, as Linux has them.
                const long long which = WholeOfArgument(arguments, 0, -1);
                const char* temporary = std::getenv("TMPDIR");
                const std::string folder =
                    which == 0   ? "/etc"
                    : which == 1 ? "/usr/lib"
                    : which == 2
                        ? (temporary != nullptr && *temporary != '\0' ? std::string(temporary)
                                                                      : std::string("/tmp"))
                        : std::string();
                if (folder.empty()) {
                    throw HostError(5, "GetSpecialFolder");
                }
                return ValueOfNative(NewFolder(folder));
            }
            case kGetStandardStream: {
                const long long which = WholeOfArgument(arguments, 0, -1);
                if (which < 0 || which > 2) {
                    throw HostError(5, "GetStandardStream");
                }
                return ValueOfNative(which == 0   ? NewTextStream(&std::cin, nullptr)
                                     : which == 1 ? NewTextStream(nullptr, &std::cout)
                                                  : NewTextStream(nullptr, &std::cerr));
            }
            case kGetDrive:
                return ValueOfNative(NewDriveFor(path("GetDrive")));
            case kDrives:
                return ValueOfNative(NewDrives());
            default:
                throw HostError(438);
        }
    }

  protected:
    std::span<const Member> Members() const override { return kFsMembers; }
};

}  // namespace

NativeObject* NewFolderObject(const std::string& path) {
    return NewFolder(path);
}

NativeObject* NewFileSystem() {
    return new FileSystem();
}

}  // namespace tavrel::script
