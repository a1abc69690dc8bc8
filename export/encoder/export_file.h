// The output file of an export, opened as fopen's "wb+" would (created, or emptied), but only
// when the path names a regular file. A pipe, a device or a socket would take the MP3 bytes
// somewhere no file is kept, and a pipe without a reader would stall the export for good.
// Closing it tells whether the last bytes reached the file (on a full disk they fail only at
// the flush or the close), and a failed export takes its file back.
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
// Removes the file at `path`, or empties it, but only while the path still names the file of
// `identity` (never one that was put there meanwhile). False when that could not be done.
bool RemoveExportFile(const char* path, const FileIdentity& identity);
bool EmptyExportFile(const char* path, const FileIdentity& identity);

// One export's file from open to close. An export that ends before Finish, or whose Finish
// fails, leaves no cut MP3 behind: a file it created is removed; a file that it replaced (the
// user chose to overwrite it) stays, empty, so that the path keeps naming the user's file (its
// owner, its mode, its links) and no cut stream can pass for the clip.
class ExportFile {
  public:
    explicit ExportFile(const char* path);
    ~ExportFile() { Discard(); }
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    bool IsOpen() const { return m_file.stream != nullptr; }
    // True when all `size` bytes were taken (into the stream's buffer, or the file).
    bool Write(const void* data, std::size_t size);
    // Flushes and closes; true when every byte written reached the file, which then stays.
    // Otherwise the file is discarded.
    bool Finish();
    // Closes without keeping: the file is removed, or emptied (see above). Nothing once closed.
    void Discard();

  private:
    bool Close();     // true when the stream closed cleanly
    void TakeBack();  // the file of a failed export: removed, or emptied

    std::string m_path;
    OpenedExportFile m_file;
};

}  // namespace tavrel
