// What the export does with its file, the same on every platform: every failure to write is
// seen, the close's included.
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
    if (CloseStream() && flushed) {
        return true;
    }
    if (m_file.created) {
        RemoveExportFile(m_path.c_str(), m_file.identity);
    }
    return false;
}

void ExportFile::Close() {
    if (IsOpen()) {
        CloseStream();
    }
}

bool ExportFile::CloseStream() {
    const bool closed = std::fclose(m_file.stream) == 0;
    m_file.stream = nullptr;
    return closed;
}

}  // namespace tavrel
