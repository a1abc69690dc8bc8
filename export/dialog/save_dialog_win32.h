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

// The system's Save dialog: fills the record and hands it to a function of GetSaveFileNameA's
// type (GetSaveFileNameA itself unless a test gives a stand-in).
class Win32SaveDialog final : public SaveDialog {
  public:
    using GetSaveFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEA record);
    explicit Win32SaveDialog(GetSaveFileNameFunction show = GetSaveFileNameA) : m_show(show) {}
    bool Ask(FileNameBuffer& fileName) override;

  private:
    GetSaveFileNameFunction m_show;
};

}  // namespace tavrel
