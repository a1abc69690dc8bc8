// The FileSystemObject's drives: Linux has one file tree, so one drive, its root "/".
#pragma once

#include <string>

#include "script_native_object.h"

namespace tavrel::script {

// FileSystemObject.Drives: a collection of the one drive.
NativeObject* NewDrives();
// FileSystemObject.GetDrive(spec): the drive for "/", else error 68 (device unavailable).
NativeObject* NewDriveFor(const std::string& driveName);

// A Folder object for a path, for the drive's RootFolder (script_file_system.cpp).
NativeObject* NewFolderObject(const std::string& path);

}  // namespace tavrel::script
