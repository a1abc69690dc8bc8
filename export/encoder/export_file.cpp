// What the export does with its file, the same on every platform: every failure to write is
// seen, the close's included, and a failed export's file is taken back.
#include "export_file.h"

namespace tavrel {

ExportFile::ExportFile(const char* path) : m_path(path), m_file(OpenExportFile(path)) {}

bool ExportFile::Write(const void* data, std::size_t size) {
    return IsOpen() && std::fwrite(data, 1, size, m_file.stream) == size;
}

bool ExportFile::Finish() {
    if (!IsOpen()) {
        return false;
    }
    // The stream keeps the last bytes until here: a full disk may fail only now. The close comes
    // even after a failed flush, and releases the stream whatever it answers.
    const bool flushed = std::fflush(m_file.stream) == 0;
    if (Close() && flushed) {
        return true;
    }
    TakeBack();
    return false;
}

void ExportFile::Discard() {
    if (IsOpen()) {
        // Closed first: bytes still in the stream's buffer would otherwise land after the cut.
        Close();
        TakeBack();
    }
}

bool ExportFile::Close() {
    const bool closed = std::fclose(m_file.stream) == 0;
    m_file.stream = nullptr;
    return closed;
}

void ExportFile::TakeBack() {
    if (m_file.created) {
        RemoveExportFile(m_path.c_str(), m_file.identity);
    } else {
        EmptyExportFile(m_path.c_str(), m_file.identity);
    }
}

}  // namespace tavrel
