// The Windows Save dialog: GetSaveFileNameA on the record below, field by field.
#include "save_dialog_win32.h"

#include <memory>

#include "save_dialog_texts.h"

namespace tavrel {

namespace texts = save_dialog_texts;

static_assert(sizeof(void*) != 4 || kSaveDialogRecordSize == 76);
static_assert(texts::kFlags == (OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST));

void FillSaveDialogRecord(OPENFILENAMEA& record, FileNameBuffer& fileName) {
    record = OPENFILENAMEA{};
    record.lStructSize = kSaveDialogRecordSize;
    record.hwndOwner = nullptr;
    record.hInstance = nullptr;
    record.lpstrFilter = texts::kFilterList;
    record.lpstrCustomFilter = nullptr;
    record.nMaxCustFilter = 0;
    record.nFilterIndex = texts::kFilterIndex;
    record.lpstrFile = fileName.data();
    record.nMaxFile = static_cast<DWORD>(fileName.size());
    record.lpstrFileTitle = nullptr;
    // Without effect, since no title buffer is given.
    record.nMaxFileTitle = static_cast<DWORD>(kFileNameBufferSize);
    record.lpstrInitialDir = nullptr;
    record.lpstrTitle = texts::kTitle;
    record.Flags = texts::kFlags;
    record.nFileOffset = 0;
    record.nFileExtension = 0;
    record.lpstrDefExt = texts::kDefaultExtension;
    record.lCustData = 0;
    record.lpfnHook = nullptr;
    record.lpTemplateName = nullptr;
}

bool Win32SaveDialog::Ask(FileNameBuffer& fileName) {
    OPENFILENAMEA record;
    FillSaveDialogRecord(record, fileName);
    return m_show(&record) != FALSE;
}

std::shared_ptr<SaveDialog> MakePlatformSaveDialog() {
    return std::make_shared<Win32SaveDialog>();
}

}  // namespace tavrel
