// The output file of an export, opened as fopen's "wb+" would (created, or emptied), but only
// when the path names a regular file. A pipe, a device or a socket would take the MP3 bytes
// somewhere no file is kept, and a pipe without a reader would stall the export for good.
// Closing it tells whether the last bytes reached the file (on a full disk they fail only at
// the flush or the close): then no tag may describe the stream, and a file the export created
// is removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrel {

// The file a path named when it was opened, to know it again by: its volume and its number
// there.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct OpenedExportFile {
    // Open for reading and writing on an empty regular file; null when the path cannot be opened
    // or is not a regular file (then nothing at the path was changed).
    std::FILE* stream = nullptr;
    // The open made the file: nothing was at the path before.
    bool created = false;
    FileIdentity identity;
};

// The platform's part. Opening never waits for a peer, whatever the path names.
OpenedExportFile OpenExportFile(const char* path);
// Removes the file at `path`, but only while the path still names the file of `identity` (never
// one that was put there meanwhile). False when that could not be done.
bool RemoveExportFile(const char* path, const FileIdentity& identity);

// One export's file from open to close. An export that ends before Finish keeps what it wrote
// (the encoder failed, or a write came back short). One whose Finish fails, because the bytes
// that reached the file are fewer than it took, removes a file it created; a file that it
// replaced (the user chose to overwrite it) keeps what reached it, with no tag.
class ExportFile {
  public:
    explicit ExportFile(const char* path);
    ~ExportFile() { Close(); }
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    bool IsOpen() const { return m_file.stream != nullptr; }
    // True when all `size` bytes were taken (into the stream's buffer, or the file).
    bool Write(const void* data, std::size_t size);
    // Flushes and closes; true when every byte written reached the file. Otherwise a file the
    // export created is removed.
    bool Finish();
    // Closes, keeping what was written. Nothing once closed.
    void Close();

  private:
    bool CloseStream();  // true when the stream closed cleanly

    std::string m_path;
    OpenedExportFile m_file;
};

}  // namespace tavrel
