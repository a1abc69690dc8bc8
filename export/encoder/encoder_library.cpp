#include "encoder_library.h"

#include <utility>

namespace tavrel {

const char* const kEncoderLibraryName = TAVREL_ENCODER_LIBRARY_NAME;

namespace {

template <typename Function>
Function* Lookup(LoadedLibrary& library, const char* name) {
    // Back from the loader's one function type to the entry point's own.
    return reinterpret_cast<Function*>(library.Find(name));
}

}  // namespace

EncoderLibrary EncoderLibrary::Load(LibraryLoader& loader, const std::string& fileName) {
    EncoderLibrary bound;
    bound.m_library = loader.Load(fileName);
    if (!bound.m_library) {
        return bound;
    }
    LoadedLibrary& library = *bound.m_library;
    EncoderEntryPoints& entry = bound.m_entryPoints;
    entry.beInitStream = Lookup<BeInitStreamFn>(library, "beInitStream");
    entry.beEncodeChunk = Lookup<BeEncodeChunkFn>(library, "beEncodeChunk");
    entry.beDeinitStream = Lookup<BeDeinitStreamFn>(library, "beDeinitStream");
    entry.beCloseStream = Lookup<BeCloseStreamFn>(library, "beCloseStream");
    entry.beWriteVBRHeader = Lookup<BeWriteVBRHeaderFn>(library, "beWriteVBRHeader");
    entry.beWriteInfoTag = Lookup<BeWriteInfoTagFn>(library, "beWriteInfoTag");
    return bound;
}

EncoderLibrary EncoderLibrary::Load() {
    return Load(*LibraryLoaderSeam().Current());
}

EncoderLibrary::EncoderLibrary(EncoderLibrary&& other) noexcept
    : m_library(std::move(other.m_library)),
      m_entryPoints(std::exchange(other.m_entryPoints, {})) {}

EncoderLibrary& EncoderLibrary::operator=(EncoderLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        m_library = std::move(other.m_library);
        m_entryPoints = std::exchange(other.m_entryPoints, {});
    }
    return *this;
}

bool EncoderLibrary::HasRequiredEntryPoints() const {
    const EncoderEntryPoints& entry = m_entryPoints;
    return IsLoaded() && entry.beInitStream != nullptr && entry.beEncodeChunk != nullptr &&
           entry.beDeinitStream != nullptr && entry.beCloseStream != nullptr &&
           entry.beWriteVBRHeader != nullptr;
}

void EncoderLibrary::Unload() {
    m_entryPoints = {};
    m_library.reset();
}

}  // namespace tavrel
