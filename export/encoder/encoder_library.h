// The encoder library bound for one export: loaded through the library loader, its six
// entry points looked up by name. Nothing is cached: every Load loads the library anew.
#pragma once

#include <memory>
#include <string>

#include "be_config.h"
#include "library_loader.h"

namespace tavrel {

// The encoder library's file name, fixed by the build: "lame_enc.dll" on Windows, the
// project's own encoder library elsewhere.
extern const char* const kEncoderLibraryName;

struct EncoderEntryPoints {
    BeInitStreamFn* beInitStream = nullptr;
    BeEncodeChunkFn* beEncodeChunk = nullptr;
    BeDeinitStreamFn* beDeinitStream = nullptr;
    BeCloseStreamFn* beCloseStream = nullptr;
    BeWriteVBRHeaderFn* beWriteVBRHeader = nullptr;
    // The one entry point a library may lack.
    BeWriteInfoTagFn* beWriteInfoTag = nullptr;
};

class EncoderLibrary final {
  public:
    // Loads the library through `loader` and looks up beInitStream, beEncodeChunk,
    // beDeinitStream, beCloseStream, beWriteVBRHeader and beWriteInfoTag, in this order, all
    // six whatever is missing. If the library cannot be loaded the result is not loaded.
    static EncoderLibrary Load(LibraryLoader& loader,
                               const std::string& fileName = kEncoderLibraryName);
    // The encoder library through the current loader.
    static EncoderLibrary Load();

    EncoderLibrary() = default;
    EncoderLibrary(EncoderLibrary&& other) noexcept;
    EncoderLibrary& operator=(EncoderLibrary&& other) noexcept;
    EncoderLibrary(const EncoderLibrary&) = delete;
    EncoderLibrary& operator=(const EncoderLibrary&) = delete;
    ~EncoderLibrary() = default;

    bool IsLoaded() const { return m_library != nullptr; }
    // Loaded, with the five entry points that must be there; beWriteInfoTag may be missing.
    bool HasRequiredEntryPoints() const;
    // Valid while the library stays loaded; all null when it is not.
    const EncoderEntryPoints& EntryPoints() const { return m_entryPoints; }
    // Unloads the library now (also done on destruction); the entry points become null.
    void Unload();

  private:
    std::unique_ptr<LoadedLibrary> m_library;
    EncoderEntryPoints m_entryPoints;
};

}  // namespace tavrel
