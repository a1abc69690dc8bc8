// The Windows Save dialog: the OPENFILENAMEA record and the call that shows it.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <cstddef>

#include "save_dialog.h"

namespace tavrel {

// The record's size: its form before Windows 2000, without the fields appended later
// (76 bytes on 32-bit Windows): OPENFILENAME_SIZE_VERSION_400A, whose macro form is no constant
// expression in C++.
inline constexpr DWORD kSaveDialogRecordSize = static_cast<DWORD>(
    offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(OPENFILENAMEA::lpTemplateName));

// Fills every field of `record` for a dialog that edits `fileName`.
void FillSaveDialogRecord(OPENFILENAMEA& record, FileNameBuffer& fileName);

// The function that shows the dialog: GetSaveFileNameA unless a test replaced it.
using GetSaveFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEA record);
// A null function restores GetSaveFileNameA. Returns the previous function.
GetSaveFileNameFunction SetGetSaveFileNameFunction(GetSaveFileNameFunction function);

}  // namespace tavrel
